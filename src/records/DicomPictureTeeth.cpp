/*
 * Looks up the teeth registered for each picture key, running the query in slices so that no
 * statement binds more than 200 values.
 */
#include "records/DicomPictureTeeth.h"

#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QSqlQuery>

namespace ortivue {

QHash<QString, QList<int>> registeredTeeth(DbEngine& engine, const QString& registerLocation, const QStringList& keys)
{
    QHash<QString, QList<int>> teeth;
    // No keys, or a connection that cannot be opened, gives an empty hash and no error to the
    // caller.
    if (keys.isEmpty())
        return teeth;
    DbError error;
    auto connection = engine.open(registerLocation, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return teeth;
    // For example, 450 keys run three queries of 200, 200 and 50 keys.
    constexpr qsizetype kSlice = 200;
    for (qsizetype start = 0; start < keys.size(); start += kSlice) {
        const QStringList slice = keys.mid(start, kSlice);
        QVariantList values;
        for (const QString& key : slice) {
            values << key;
        }
        QSqlQuery query;
        if (!connection->exec(query,
                              QStringLiteral("select picture_key, tooth from picture_tooth where picture_key in (%1) "
                                             "order by picture_key, tooth")
                                  .arg(boundMarks(values.size())),
                              values, error))
            return {};
        while (query.next())
            teeth[query.value(0).toString()] << query.value(1).toInt();
    }
    return teeth;
}

} // namespace ortivue
