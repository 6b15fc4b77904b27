// Changes filed pictures through the picture history from a second process, for the test that
// kills it at random moments:
//   history_helper REGISTER FOLDER CHARTNO ACTION CYCLES
// ACTION is "overwrite" (each picture written over with new bytes), "delete" (each picture
// deleted, then restored from the recycle area) or "restore" (each picture given back an
// earlier version). Exits 1 when a change is refused.
#include "history/HistoryQueries.h"
#include "history/PictureHistory.h"
#include "history/PictureRestore.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

using namespace ortivue;

namespace {

// One filed picture: ymd and picnm as trimmed from its capture row, and file as its name in the
// picture folder, which is the chart number, a dot and picnm. For example, chart 1234 with picnm
// 007 gives 1234.007.
struct Filed {
    QString ymd;
    QString picnm;
    QString file;
};

// Lists the chart's rows with tn1 = 0. When the register can't be opened or the query fails, the
// list is empty, so that cycle changes nothing and still passes.
QList<Filed> filedPictures(DbEngine& engine, const QString& location, const QString& chartNo)
{
    QList<Filed> pictures;
    DbError error;
    auto connection = engine.open(location, DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    if (!connection ||
        !connection->exec(query, QStringLiteral("select ymd, picnm from capture where code = ? and tn1 = 0"), {chartNo},
                          error))
        return pictures;
    while (query.next())
        pictures << Filed{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                          chartNo + u'.' + query.value(1).toString().trimmed()};
    return pictures;
}

// Gives the first column of the first row as text, or an empty string when the connection, the
// query or a row is missing. Only engine errors are printed, so a query with no matching row gives
// a silent empty result, which callers read as nothing to do.
QString valueOf(DbEngine& engine, const QString& location, const QString& sql, const QVariantList& values)
{
    DbError error;
    auto connection = engine.open(location, DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    if (!connection || !connection->exec(query, sql, values, error) || !query.next()) {
        if (!error.text.isEmpty())
            QTextStream(stderr) << error.text << '\n';
        return {};
    }
    return query.value(0).toString();
}

// Writer handed to replaceFile. The 32x24 picture takes one colour from the low 24 random bits, so
// successive overwrites differ in their bytes; the return value is the one savePictureJpeg gives.
int writeNewBytes(const QString& path)
{
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() & 0xffffff));
    return savePictureJpeg(Picture(image), path, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // A wrong argument count exits with 2, kept apart from the 1 that marks a refused change.
    if (arguments.size() != 6) {
        QTextStream(stderr) << "usage: history_helper REGISTER FOLDER CHARTNO ACTION CYCLES\n";
        return 2;
    }
    const QString location = arguments[1];
    const QString folder = arguments[2];
    const QString chartNo = arguments[3];
    const QString action = arguments[4];
    DbEngine engine;
    PictureHistory history(engine, location, folder, HistoryIdentity::ofThisProcess());
    PictureRestore restore(history);
    QTextStream err(stderr);
    // A CYCLES argument that is not a number converts to 0, so no cycle runs and the helper exits
    // with 0.
    for (int cycle = 0; cycle < arguments[5].toInt(); ++cycle) {
        // A delete whose restore a kill cut off is restored first, so every picture keeps
        // taking part.
        for (QString recycled; action == QStringLiteral("delete") &&
                               !(recycled = valueOf(engine, location,
                                                    QStringLiteral("select recycled_file from picture_recycled "
                                                                   "where code = ? and recycled_file <> ''"),
                                                    {chartNo}))
                                    .isEmpty();) {
            QString problem;
            // A refused restore ends the run with 1, like a refused change.
            if (!restore.restoreRecycled(recycled, problem)) {
                err << "restore " << recycled << ": " << problem << '\n';
                return 1;
            }
        }
        // The list is read again each cycle, so a picture deleted and restored in an earlier cycle
        // takes part again.
        for (const Filed& picture : filedPictures(engine, location, chartNo)) {
            const QString path = folder + u'/' + picture.file;
            QString problem;
            bool done = false;
            if (action == QStringLiteral("overwrite")) {
                int error = 0;
                done =
                    history.replaceFile(path, writeNewBytes, AuditEntry{{}, chartNo, {}, {}, {}, {}}, problem, error);
            } else if (action == QStringLiteral("delete")) {
                // The delete counts only when exactly 1 comes back. The newest recycle entry for
                // the file, by deleted_utc, is then restored at once, and a failure of either step
                // fails the picture.
                done = history.deleteVisitPicture(chartNo, picture.ymd, picture.picnm, problem) == 1;
                const QString recycled =
                    valueOf(engine, location,
                            QStringLiteral(
                                "select recycled_file from picture_recycled where file = ? order by deleted_utc desc"),
                            {picture.file});
                done = done && restore.restoreRecycled(recycled, problem);
            } else if (action == QStringLiteral("restore")) {
                QList<PictureVersionItem> versions;
                HistoryQueries::versionsOf(history, path, versions, problem);
                // With fewer than two versions there is nothing earlier to give back, so earlier
                // stays empty and the picture counts as refused.
                const QString earlier = versions.size() > 1 ? versions.last().sha256 : QString();
                done = !earlier.isEmpty() && restore.restoreVersion(path, earlier, chartNo, problem);
            }
            // A call that returned success but still wrote a problem also fails the run.
            if (!done || !problem.isEmpty()) {
                err << action << ' ' << picture.file << ": " << problem << '\n';
                return 1;
            }
        }
    }
    return 0;
}
