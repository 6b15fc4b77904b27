/*
 * Reads the capture register for picture numbering and title lists. Each function opens its own
 * read-only connection, runs one query and returns the result; PicNo_Max reports failures through
 * DbError, and Title_List_Fill shows them through the Asker.
 */
#include "records/CaptureModule.h"

#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"

#include <QSqlQuery>

namespace ortivue {

std::optional<QString> PicNo_Max(DbEngine& engine, const QString& registerLocation, const QString& chartNo,
                                 const QString& ymd, DbError& error)
{
    auto connection = engine.open(registerLocation, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return std::nullopt;
    QSqlQuery query;
    if (!connection->exec(query,
                          QStringLiteral("select max(picno) as MaxPicno from capture "
                                         "where tn1 = 0 and code = ? and ymd = ?"),
                          {chartNo.trimmed(), ymd}, error)
        || !query.next()) {
        // exec can succeed and still return no row, which leaves error clear; a StatementFailed
        // error is filled in so that the caller still gets a reason with the missing number.
        if (!error.failed())
            error = DbError{DbErrorNumber::StatementFailed, QStringLiteral("The register gave no answer.")};
        return std::nullopt;
    }
    const QVariant highest = query.value(0);
    // max() over no matching rows yields NULL, which gives "00"; otherwise the number is returned
    // unpadded, so 7 gives "7".
    if (highest.isNull())
        return QStringLiteral("00");
    return QString::number(highest.toInt());
}

QStringList Title_List_Fill(DbEngine& engine, Asker& asker, const QString& registerLocation, int kind)
{
    QStringList names;
    DbError error;
    auto connection = engine.open(registerLocation, DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    // A failed open leaves the query unexecuted and error set, so the single check below covers
    // both open and exec failures.
    if (connection)
        connection->exec(query, QStringLiteral("select \"key\" from capture where tn1 = ?"), {kind}, error);
    if (error.failed()) {
        asker.tell(dbErrorMessage(error));
        return {};
    }
    while (query.next())
        names << query.value(0).toString().mid(1).trimmed();
    return names;
}

} // namespace ortivue
