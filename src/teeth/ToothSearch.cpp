/*
 * Finds a patient's filed pictures by tooth in two queries. The first picks capture rows whose key
 * has a picture_tooth tag with the chart number and any chosen tooth. The second fetches every tag
 * of those pictures through ToothTags::tagsOfMany. The engine overload only opens a read-only
 * register connection and hands over to the connection overload.
 */
#include "teeth/ToothSearch.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"
#include "teeth/ToothNumber.h"
#include "teeth/ToothTags.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"

#include <QSqlQuery>

namespace ortivue {

bool picturesOfTeeth(DbConnection& connection, const QString& chartNo, const QList<int>& teeth,
                     QList<ToothSearchHit>& hits, DbError& error)
{
    hits.clear();
    error.clear();
    QList<int> chosen = teeth;
    // Invalid numbers are dropped before normalise, so it cannot fail and only sorts and removes
    // repeats.
    chosen.removeIf([](int tooth) { return !ToothNumber::isValid(tooth); });
    ToothNumber::normalise(chosen);
    if (chosen.isEmpty() || chartNo.trimmed().isEmpty())
        return true;
    QStringList marks;
    // Bound values follow the marks in order: the chart number first, then one per tooth.
    QVariantList values{Str_Cut(chartNo, kRegisterCodeWidth)};
    for (int tooth : std::as_const(chosen)) {
        marks << QStringLiteral("?");
        values << tooth;
    }
    // The tags of the patient's chosen teeth come from their index; each names its picture row
    // by the register's unique key.
    const QString sql = QStringLiteral("select c.\"key\", c.ymd, c.picno, c.picnm, c.tn3, c.code from capture c "
                                       "where c.\"key\" in (select t.picture_key from picture_tooth t "
                                       "where t.code = ? and t.tooth in (%1)) "
                                       "order by c.ymd desc, c.picno desc")
                            .arg(marks.join(u','));
    // The subquery with in yields each picture once, even when several of its teeth were chosen.
    QSqlQuery query;
    if (!connection.exec(query, sql, values, error))
        return false;
    QStringList keys;
    while (query.next()) {
        ToothSearchHit hit;
        hit.key = query.value(0).toString();
        hit.ymd = query.value(1).toString().trimmed();
        hit.number = query.value(2).toInt();
        hit.name = query.value(3).toString().trimmed();
        hit.fileName =
            pictureFileName(query.value(4).toInt(), query.value(5).toString().trimmed(), hit.name, hit.number);
        keys << hit.key;
        hits << hit;
    }
    QHash<QString, QList<int>> tags;
    if (!ToothTags::tagsOfMany(connection, keys, tags, error))
        return false;
    // A picture with no tag row gets an empty list from value.
    for (ToothSearchHit& hit : hits)
        hit.teeth = tags.value(hit.key);
    return true;
}

bool picturesOfTeeth(DbEngine& engine, const QString& registerLocation, const QString& chartNo, const QList<int>& teeth,
                     QList<ToothSearchHit>& hits, DbError& error)
{
    // Cleared first, so a failed open leaves no stale hits.
    hits.clear();
    auto connection = engine.open(registerLocation, DbAccess::ReadOnly, DbTables::Register, error);
    return connection && picturesOfTeeth(*connection, chartNo, teeth, hits, error);
}

} // namespace ortivue
