#pragma once

#include "platform/db/DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlQuery;

namespace ortivue {

class DbConnectionPool;
class SqliteBusyWait;

// An open database for one operation. It closes when destroyed, or, for PostgreSQL,
// goes back to its engine's pool; a transaction still open then is rolled back.
// Queries made through it must be destroyed before it.
class DbConnection {
public:
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    QSqlDatabase database() const { return database_; }
    bool isPostgres() const { return postgres_; }

    // Prepares `sql`, binds `values` to its '?' places in order and runs it; `query` is
    // replaced by a forward-only query on this connection. On failure fills `error`.
    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values, DbError& error);
    // The same for a statement whose result is not read.
    bool exec(const QString& sql, const QVariantList& values, DbError& error);

    // SQLite takes the write lock at once, so a busy file makes begin wait and fail,
    // never a later statement half-way through the work.
    bool begin(DbError& error);
    bool commit(DbError& error);
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // Another handle on the same open database that leaves it open when destroyed.
    std::unique_ptr<DbConnection> borrowed() const;
    // Inside a transaction, waits until no other transaction holds the same `space` and `key`
    // and holds them until this one ends, so a look-up followed by an insert cannot interleave
    // with another workstation's. PostgreSQL takes an advisory lock; SQLite's transaction
    // already holds the file's write lock from its begin.
    bool lockKey(qint32 space, const QString& key, DbError& error);

private:
    friend class DbEngine;
    DbConnection(QSqlDatabase database, bool postgres, std::weak_ptr<DbConnectionPool> pool, QString poolKey);
    bool run(const QString& statement, DbError& error);
    void keepBusyWait(std::unique_ptr<SqliteBusyWait> busyWait);

    QSqlDatabase database_;
    bool postgres_ = false;
    bool inTransaction_ = false;
    std::weak_ptr<DbConnectionPool> pool_;
    QString poolKey_;
    // Destroyed after the database is closed in the destructor's body.
    std::unique_ptr<SqliteBusyWait> busyWait_;
    bool borrowed_ = false;
};

} // namespace ortivue
