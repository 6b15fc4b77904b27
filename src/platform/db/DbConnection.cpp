/*
 * Wraps one database connection. Each statement runs under an AnswerDeadline, and an open
 * transaction is tracked by inTransaction_. On destruction an open transaction is rolled back,
 * then a PostgreSQL connection returns to its pool or is closed. A borrowed handle shares the
 * database but neither returns nor closes it.
 */
#include "platform/db/DbConnection.h"

#include "platform/db/AnswerDeadline.h"
#include "platform/db/DbConnectionPool.h"
#include "platform/db/SqliteBusyWait.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ortivue {

DbConnection::DbConnection(QSqlDatabase database, bool postgres, std::weak_ptr<DbConnectionPool> pool, QString poolKey)
    : database_(std::move(database))
    , postgres_(postgres)
    , pool_(std::move(pool))
    , poolKey_(std::move(poolKey))
{
}

DbConnection::~DbConnection()
{
    // rollback clears inTransaction_, so a PostgreSQL connection still goes back to the pool after
    // a rollback here.
    if (inTransaction_)
        rollback();
    if (borrowed_)
        return;
    // The pool is used only while it still exists and only for PostgreSQL; SQLite, or a pool
    // already gone, closes and removes the connection.
    if (auto pool = pool_.lock(); pool && postgres_ && !inTransaction_) {
        pool->giveBack(poolKey_, database_);
        database_ = QSqlDatabase();
        return;
    }
    DbConnectionPool::closeAndRemove(database_);
}

std::unique_ptr<DbConnection> DbConnection::borrowed() const
{
    // No pool and no key, and borrowed_ makes the destructor leave the database to its owner. A
    // transaction the handle began is still rolled back.
    auto handle = std::unique_ptr<DbConnection>(new DbConnection(database_, postgres_, {}, {}));
    handle->borrowed_ = true;
    return handle;
}

void DbConnection::keepBusyWait(std::unique_ptr<SqliteBusyWait> busyWait)
{
    // The busy wait is held as long as the connection lives.
    busyWait_ = std::move(busyWait);
}

bool DbConnection::exec(QSqlQuery& query, const QString& sql, const QVariantList& values, DbError& error)
{
    // Cleared first, so a successful call leaves no error behind.
    error.clear();
    query = QSqlQuery(database_);
    query.setForwardOnly(true);
    // PostgreSQL cannot prepare statements such as CREATE; a statement without values has
    // nothing to bind and runs as it stands.
    const AnswerDeadline deadline(database_);
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            error = dbErrorFrom(query.lastError(), DbErrorNumber::StatementFailed);
            return false;
        }
        return true;
    }
    if (!query.prepare(sql)) {
        error = dbErrorFrom(query.lastError(), DbErrorNumber::StatementFailed);
        return false;
    }
    // Values bind by position, in the order of the '?' marks.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        error = dbErrorFrom(query.lastError(), DbErrorNumber::StatementFailed);
        return false;
    }
    return true;
}

bool DbConnection::exec(const QString& sql, const QVariantList& values, DbError& error)
{
    QSqlQuery query;
    return exec(query, sql, values, error);
}

bool DbConnection::run(const QString& statement, DbError& error)
{
    error.clear();
    QSqlQuery query(database_);
    const AnswerDeadline deadline(database_);
    if (!query.exec(statement)) {
        error = dbErrorFrom(query.lastError(), DbErrorNumber::StatementFailed);
        return false;
    }
    return true;
}

bool DbConnection::begin(DbError& error)
{
    // On SQLite, BEGIN IMMEDIATE takes the write lock when the transaction begins rather than at
    // its first write.
    if (!run(postgres_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    inTransaction_ = true;
    return true;
}

bool DbConnection::commit(DbError& error)
{
    // A failed COMMIT rolls back, so the connection never stays in a half-open transaction.
    if (!run(QStringLiteral("COMMIT"), error)) {
        rollback();
        return false;
    }
    inTransaction_ = false;
    return true;
}

namespace {

// FNV-1a over the key's UTF-8 bytes: the same number in every process and on every machine,
// unlike qHash, which is seeded per process.
qint32 stableKeyNumber(const QString& key)
{
    quint32 hash = 2166136261u;
    for (const char byte : key.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // The cast can give a negative number, which is still a valid integer key.
    return qint32(hash);
}

} // namespace

bool DbConnection::lockKey(qint32 space, const QString& key, DbError& error)
{
    error.clear();
    // SQLite has no advisory locks, so the call succeeds without doing anything.
    if (!postgres_)
        return true;
    // The lock is held until the transaction ends, by commit or rollback, and two keys that give
    // the same number share one lock.
    return exec(QStringLiteral("select pg_advisory_xact_lock(cast(? as integer), cast(? as integer))"),
                {space, stableKeyNumber(key)}, error);
}

void DbConnection::rollback()
{
    DbError ignored;
    // A failed ROLLBACK is ignored, and the flag is cleared either way.
    run(QStringLiteral("ROLLBACK"), ignored);
    inTransaction_ = false;
}

} // namespace ortivue
