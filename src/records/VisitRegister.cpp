/*
 * Reads and prunes the capture table of the register. Each method opens its own connection through
 * DbEngine at the register location, binds the trimmed chart number and the date as values, and
 * turns the rows into file names with pictureFileName or into VisitDate and VisitPicture records.
 * Reads open read-only. Both deletes go through execDelete, which opens read-write and wraps the
 * statement in a transaction. Two free helpers convert between a YYYYMMDD date and the text of a
 * row in the visit list.
 */
#include "records/VisitRegister.h"

#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"

#include <QSqlQuery>

namespace ortivue {

namespace {

// A NULL column becomes an empty QString, so callers can trim and compare the result without
// checking for null.
QString text(const QSqlQuery& query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString visitDateRowText(const VisitDate& visit)
{
    const QString ymd = visit.ymd.trimmed();
    // Only an eight-character date is split, so "12345678" becomes "1234-56-78"; a date of any
    // other length is shown as stored.
    const QString date = ymd.size() == 8 ? ymd.left(4) + u'-' + ymd.mid(4, 2) + u'-' + ymd.mid(6, 2) : ymd;
    return date + QStringLiteral(" : ") + visit.largeTitle + u',' + visit.smallTitle;
}

QString ymdOfDateRow(const QString& rowText)
{
    const QString row = rowText.trimmed();
    if (row == kAllDates)
        return kAllDates;
    // A row shorter than ten characters cannot hold YYYY-MM-DD, so it yields no date. Otherwise
    // the first ten characters lose their hyphens: "1234-56-78 : a,b" gives "12345678". Trimming
    // first lets a padded row still match kAllDates.
    if (row.size() < 10)
        return {};
    return row.left(10).remove(u'-');
}

VisitRegister::VisitRegister(DbEngine& engine, QString registerLocation)
    : engine_(engine)
    , location_(std::move(registerLocation))
{
}

bool VisitRegister::listDates(const QString& chartNo, QList<VisitDate>& visits, DbError& error)
{
    visits.clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return false;
    QSqlQuery query;
    if (!connection->exec(query,
                          QStringLiteral("select ymd, tt1, tt2 from capture where code = ? order by ymd desc, picno asc"),
                          {chartNo.trimmed()}, error))
        return false;
    // The rows come newest date first, then by picture number, so the first row of each date is
    // its lowest-numbered picture. Later rows of the same date are skipped, which leaves one entry
    // per date carrying that picture's titles. The first flag makes sure that an empty ymd on the
    // first row is still listed.
    QString previous;
    bool first = true;
    while (query.next()) {
        const QString ymd = text(query, 0);
        if (!first && ymd == previous)
            continue;
        first = false;
        previous = ymd;
        visits.append(VisitDate{ymd, text(query, 1), text(query, 2)});
    }
    return true;
}

bool VisitRegister::listPictures(const QString& chartNo, const QString& ymd, QStringList& fileNames, DbError& error,
                                 QStringList* keys)
{
    fileNames.clear();
    // When keys is given it grows in step with fileNames, so index i of each list belongs to the
    // same row.
    if (keys)
        keys->clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return false;
    // An empty date and the all-dates marker both drop the date filter, so the list covers every
    // visit of the patient, newest date first.
    const bool allDates = ymd.isEmpty() || ymd == kAllDates;
    QString sql = QStringLiteral("select tn3, code, picnm, picno, \"key\" from capture where code = ?");
    QVariantList values{chartNo.trimmed()};
    if (!allDates) {
        sql += QStringLiteral(" and ymd = ?");
        values << ymd;
    }
    sql += QStringLiteral(" order by ymd desc, picno asc");
    QSqlQuery query;
    if (!connection->exec(query, sql, values, error))
        return false;
    while (query.next()) {
        fileNames << pictureFileName(query.value(0).toInt(), text(query, 1), text(query, 2), query.value(3).toInt());
        if (keys)
            *keys << text(query, 4);
    }
    return true;
}

bool VisitRegister::bookmarkFileNames(const QString& chartNo, const QString& ymd, QStringList& fileNames,
                                      DbError& error)
{
    fileNames.clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return false;
    QString sql = QStringLiteral("select tn3, code, picnm, picno from capture where code = ?");
    QVariantList values{chartNo.trimmed()};
    // Only a full eight-character date narrows the query. Anything else, kAllDates included, lists
    // every date.
    if (ymd.size() == 8) {
        sql += QStringLiteral(" and ymd = ?");
        values << ymd.trimmed();
    }
    sql += QStringLiteral(" order by ymd desc, picnm asc");
    QSqlQuery query;
    if (!connection->exec(query, sql, values, error))
        return false;
    while (query.next()) {
        // Rows with a blank picture name are left out, so this list can be shorter than the
        // visit's rows. Within a date the rows are ordered by name, not by number.
        const QString name = text(query, 2).trimmed();
        if (!name.isEmpty())
            fileNames << pictureFileName(query.value(0).toInt(), text(query, 1), name, query.value(3).toInt());
    }
    return true;
}

bool VisitRegister::visitPictures(const QString& chartNo, const QString& ymd, int limit,
                                  QList<VisitPicture>& pictures, DbError& error)
{
    pictures.clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return false;
    QSqlQuery query;
    if (!connection->exec(query,
                          QStringLiteral("select picmm, picnm, tt1, ymd, picno, tn3, code, tt2 from capture "
                                         "where code = ? and ymd = ? order by picno asc"),
                          {chartNo.trimmed(), ymd}, error))
        return false;
    // The limit is tested before next(), so no row past the limit is read. A limit of zero or less
    // returns an empty list and still succeeds.
    while (pictures.size() < limit && query.next()) {
        VisitPicture picture;
        picture.memo = text(query, 0).trimmed();
        picture.name = text(query, 1).trimmed();
        picture.largeTitle = text(query, 2).trimmed();
        picture.smallTitle = text(query, 7).trimmed();
        picture.ymd = text(query, 3).trimmed();
        // The file name is built from the number after it has been narrowed to qint16, so it
        // matches the number stored on the picture.
        picture.number = qint16(query.value(4).toInt());
        picture.fileName = pictureFileName(query.value(5).toInt(), text(query, 6), picture.name, picture.number);
        pictures.append(picture);
    }
    return true;
}

bool VisitRegister::deleteVisit(const QString& chartNo, const QString& ymd, DbError& error)
{
    return execDelete(QStringLiteral("delete from capture where code = ? and ymd = ?"), {chartNo.trimmed(), ymd},
                      error);
}

bool VisitRegister::deletePicture(const QString& chartNo, const QString& ymd, const QString& key, int& deleted,
                                  DbError& error)
{
    deleted = 0;
    // The key picks the row. The chart number and date are bound as well, so a key cannot reach a
    // row of another patient or visit.
    return execDelete(QStringLiteral("delete from capture where \"key\" = ? and code = ? and ymd = ?"),
                      {key, chartNo.trimmed(), ymd}, error, &deleted);
}

// The statement runs inside a transaction, and a failed exec rolls it back. The affected-row count
// is read, and the query finished, before the commit. deleted is written only after a successful
// commit, and it is clamped at zero because numRowsAffected returns -1 when the count is unknown.
bool VisitRegister::execDelete(const QString& sql, const QVariantList& values, DbError& error, int* deleted)
{
    auto connection = engine_.open(location_, DbAccess::ReadWrite, DbTables::Register, error);
    if (!connection || !connection->begin(error))
        return false;
    QSqlQuery query;
    if (!connection->exec(query, sql, values, error)) {
        connection->rollback();
        return false;
    }
    const int rows = query.numRowsAffected();
    query.finish();
    if (!connection->commit(error))
        return false;
    if (deleted)
        *deleted = qMax(0, rows);
    return true;
}

} // namespace ortivue
