/*
 * Holds idle databases in lists per key. take returns the one given back last. giveBack keeps at
 * most four per key and closes and unregisters any extra or already closed one.
 */
#include "platform/db/DbConnectionPool.h"

namespace ortivue {

DbConnectionPool::~DbConnectionPool()
{
    for (auto& list : idle_) {
        for (auto& database : list)
            closeAndRemove(database);
    }
}

QSqlDatabase DbConnectionPool::take(const QString& key)
{
    auto found = idle_.find(key);
    if (found == idle_.end() || found->isEmpty())
        return {};
    return found->takeLast();
}

void DbConnectionPool::giveBack(const QString& key, QSqlDatabase database)
{
    auto& list = idle_[key];
    if (list.size() >= maxIdlePerKey || !database.isOpen()) {
        closeAndRemove(database);
        return;
    }
    list.append(database);
}

void DbConnectionPool::closeAndRemove(QSqlDatabase& database)
{
    const QString name = database.connectionName();
    database.close();
    // The handle is cleared before removeDatabase, so this reference no longer keeps the named
    // connection in use.
    database = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

} // namespace ortivue
