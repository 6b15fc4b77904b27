/*
 * Installs a SQLite busy handler on a Qt SQLite connection. The handler naps with growing pauses
 * until a per-wait time limit runs out, and bumps a shared counter once at the start of each wait.
 */
#include "platform/db/SqliteBusyWait.h"

#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <algorithm>

#include <sqlite3.h>

namespace ortivue {

SqliteBusyWait::SqliteBusyWait(int timeoutMs, std::shared_ptr<std::atomic<int>> waits)
    : timeoutMs_(timeoutMs)
    , waits_(std::move(waits))
{
}

bool SqliteBusyWait::install(const QSqlDatabase& database)
{
    const QVariant handle = database.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    auto* connection = *static_cast<sqlite3* const*>(handle.data());
    return connection && sqlite3_busy_handler(connection, &SqliteBusyWait::onBusy, this) == SQLITE_OK;
}

int SqliteBusyWait::onBusy(void* self, int attempt)
{
    auto& wait = *static_cast<SqliteBusyWait*>(self);
    // SQLite numbers the calls of one wait from 0.
    if (attempt == 0) {
        ++*wait.waits_;
        wait.waited_.start();
    }
    const qint64 left = wait.timeoutMs_ - wait.waited_.elapsed();
    if (left <= 0)
        return 0;
    // Short naps first: most locks are let go within milliseconds.
    QThread::msleep(ulong(std::min<qint64>(qint64(2) << std::min(attempt, 4), left)));
    return 1;
}

} // namespace ortivue
