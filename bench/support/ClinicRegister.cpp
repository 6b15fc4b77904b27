/*
 * Sets up the databases a clinic workstation starts from, then files pictures into its register
 * with the records such pictures carry. makeClinicRegister creates the register and the setup
 * database and writes setup rows holding the register's and picture folder's paths under codes 32
 * and 40. fileClinicPictures must run after that. For each picture it writes a capture row and a
 * content record through its own register connection. It then adds measurements, tooth tags and a
 * view recipe to some pictures, chosen by their index.
 */
#include "support/ClinicRegister.h"

#include "history/FileContent.h"
#include "history/HistoryRecords.h"
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "measure/MeasureRecords.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "teeth/ToothTags.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace ortivue::bench {

bool makeClinicRegister(DbEngine& engine, const QString& dataFolder, const QString& registerLocation,
                        const QString& pictureFolder)
{
    QDir().mkpath(pictureFolder);
    DbError error;
    const QString setup = QDir(dataFolder).filePath(QStringLiteral("setup.mdb"));
    // The || stops at the first failure, so when the register cannot be made the setup database is
    // not attempted.
    if (!engine.create(registerLocation, DbTables::Register, error) || !engine.create(setup, DbTables::Setup, error))
        return false;
    auto connection = engine.open(setup, DbAccess::ReadWrite, DbTables::Setup, error);
    if (!connection)
        return false;
    // The first failed insert returns false, and the rows before it stay written.
    for (const auto& [code, value] : QList<QPair<int, QString>>{{32, registerLocation}, {40, pictureFolder}})
        if (!connection->exec(QStringLiteral("insert into setup (code, nm) values (?, ?)"), {code, value}, error))
            return false;
    return true;
}

bool fileClinicPictures(Workstation& workstation, const QString& registerLocation, const QString& chartNo,
                        const QString& ymd, const QStringList& paths)
{
    DbEngine& engine = workstation.db();
    DbError error;
    const HistoryIdentity who = HistoryIdentity::ofThisProcess();
    const PictureHistory history = PictureHistory::of(workstation);
    PictureRecipes recipes(history);
    for (int k = 0; k < paths.size(); ++k) {
        // The key joins visit date, chart number and 1-based picture number with '^': for ymd Y,
        // chart C and k = 0 it is Y^C^1.
        const QString key = ymd + u'^' + chartNo + u'^' + QString::number(k + 1);
        {
            // The connection lives only in this block, so it is released before the record calls
            // below, which are handed the engine and location rather than this connection.
            auto connection = engine.open(registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
            if (!connection ||
                !connection->exec(QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, "
                                                 "tn1, tn2, tn3) values (?, ?, ?, ?, ?, ' ', 0, 0, 9)"),
                                  {key, chartNo, ymd, k + 1, QFileInfo(paths[k]).suffix()}, error)
                || !HistoryRecords::recordContent(*connection, history.registerName(paths[k]),
                                                  contentOfFile(paths[k]), error))
                return false;
        }
        // k = 0, 2, 4 … are the 1st, 3rd, 5th pictures; k % 3 and k % 5 pick the tagged and recipe
        // pictures the same way, so k = 0 gets all three.
        if (k % 2 == 0) {
            PictureMeasures measures;
            measures.measurements << Measurement{Measurement::Kind::Line, {QPointF(100, 100), QPointF(900, 700)}};
            if (!MeasureRecords::replaceNow(engine, registerLocation, who, chartNo, key, measures, error))
                return false;
        }
        if (k % 3 == 0 && !ToothTags::replaceNow(engine, registerLocation, who, {key, chartNo, ymd}, {11, 21}, error))
            return false;
        if (k % 5 == 0) {
            ViewRecipe recipe;
            recipe.brightness = 10;
            QString problem;
            // The recipe is saved against a 4000 x 3000 picture size, and anything but Saved fails
            // the whole filing.
            if (recipes.save(paths[k], recipe, QSize(4000, 3000), problem) != PictureRecipes::SaveResult::Saved)
                return false;
        }
    }
    return true;
}

} // namespace ortivue::bench
