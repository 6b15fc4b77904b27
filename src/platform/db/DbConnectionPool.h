#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace ortivue {

// Idle PostgreSQL connections of one engine, kept open by location and access so that an
// operation does not pay for a new server session. Only clean connections (no transaction
// open) come back here; they still see what other programs committed.
class DbConnectionPool {
public:
    ~DbConnectionPool();

    // An idle connection for `key`, or an invalid one when none is left.
    QSqlDatabase take(const QString& key);
    void giveBack(const QString& key, QSqlDatabase database);

    static void closeAndRemove(QSqlDatabase& database);

private:
    static constexpr int maxIdlePerKey = 4;
    QHash<QString, QList<QSqlDatabase>> idle_;
};

} // namespace ortivue
