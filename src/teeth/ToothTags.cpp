/*
 * Reads and rewrites the picture_tooth rows that tag register pictures with teeth. replace
 * validates the new set and compares it with tagsOf. Only on a difference does it delete the
 * picture's rows, insert the new set and write an audit line, all on the caller's connection.
 * replaceNow wraps this in a transaction of its own, and tagsOfMany batches lookups for search
 * results.
 */
#include "teeth/ToothTags.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"
#include "teeth/ToothNumber.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"

#include <QSqlQuery>

namespace ortivue::ToothTags {

namespace {

QString fdiWords(const QList<int>& teeth)
{
    // An empty side is written as "-", so clearing tags audits as "11, 21 -> -".
    return teeth.isEmpty() ? QStringLiteral("-") : ToothNumber::displayList(teeth, ToothNumber::Numbering::Fdi);
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

bool tagsOf(DbConnection& connection, const QString& key, QList<int>& teeth, DbError& error)
{
    teeth.clear();
    QSqlQuery query;
    // Ordered by tooth, so the list compares equal to a normalised one in replace.
    if (!connection.exec(query, QStringLiteral("select tooth from picture_tooth where picture_key = ? order by tooth"),
                         {Str_Cut(key, kRegisterKeyWidth)}, error))
        return false;
    while (query.next())
        teeth << query.value(0).toInt();
    return true;
}

bool tagsOfMany(DbConnection& connection, const QStringList& keys, QHash<QString, QList<int>>& teeth, DbError& error)
{
    teeth.clear();
    // Bound values in slices, well under every backend's limit of parameters.
    constexpr qsizetype kSlice = 200;
    // With 450 keys the loop runs three queries of 200, 200 and 50. An empty key list runs none
    // and leaves the hash empty.
    for (qsizetype start = 0; start < keys.size(); start += kSlice) {
        const QStringList slice = keys.mid(start, kSlice);
        QVariantList values;
        for (const QString& key : slice)
            values << Str_Cut(key, kRegisterKeyWidth);
        QSqlQuery query;
        if (!connection.exec(query,
                             QStringLiteral("select picture_key, tooth from picture_tooth where picture_key in (%1) "
                                            "order by picture_key, tooth")
                                 .arg(placeholders(slice.size())),
                             values, error))
            return false;
        while (query.next())
            teeth[query.value(0).toString()] << query.value(1).toInt();
    }
    return true;
}

bool replace(DbConnection& connection, const HistoryIdentity& who, const TaggedPicture& picture, QList<int> teeth,
             DbError& error)
{
    error.clear();
    // All numbers are checked before anything is read, so the refusal names the first invalid one.
    for (int tooth : std::as_const(teeth)) {
        if (!ToothNumber::isValid(tooth)) {
            // Refused before any statement runs.
            error = DbError{DbErrorNumber::StatementFailed, ToothNumber::refusalText(QString::number(tooth))};
            return false;
        }
    }
    ToothNumber::normalise(teeth);
    const QString key = Str_Cut(picture.key, kRegisterKeyWidth);
    QList<int> stored;
    if (!tagsOf(connection, key, stored, error))
        return false;
    // Equal sets return true without a delete, an insert or an audit line.
    if (stored == teeth)
        return true;
    // All old rows go and the new set is inserted whole. A failure partway returns false and
    // leaves the rollback to the caller's transaction.
    if (!connection.exec(QStringLiteral("delete from picture_tooth where picture_key = ?"), {key}, error))
        return false;
    for (int tooth : std::as_const(teeth)) {
        if (!connection.exec(
                QStringLiteral("insert into picture_tooth (picture_key, code, ymd, tooth) values (?, ?, ?, ?)"),
                {key, Str_Cut(picture.chartNo, kRegisterCodeWidth), picture.ymd.left(8), tooth}, error))
            return false;
    }
    // The audit line carries the chart number, the key and the old and new sets as FDI text.
    const AuditEntry line{AuditAction::TeethChange,
                          picture.chartNo,
                          key,
                          {},
                          {},
                          fdiWords(stored) + QStringLiteral(" -> ") + fdiWords(teeth)};
    return HistoryRecords::recordAudit(connection, who, line, error);
}

bool replaceNow(DbEngine& engine, const QString& registerLocation, const HistoryIdentity& who,
                const TaggedPicture& picture, const QList<int>& teeth, DbError& error)
{
    auto connection = engine.open(registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
    // A failed open or begin returns false with no transaction to undo.
    if (!connection || !connection->begin(error))
        return false;
    if (!replace(*connection, who, picture, teeth, error)) {
        // Rolled back so that a refused or failed replace leaves the stored tags as they were.
        connection->rollback();
        return false;
    }
    return connection->commit(error);
}

} // namespace ortivue::ToothTags
