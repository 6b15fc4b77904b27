#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

namespace ortivue {

class DbConnectionPool;
class DbSharedReads;
struct DbLocation;

enum class DbAccess { ReadOnly, ReadWrite };

// Which tables the opener expects. Opening checks that they are there; only this program's
// own sets (setup store, picture register) are upgraded, step by step, and only on a
// writable open. Tables are created only by `DbEngine::create`.
enum class DbTables { None, Setup, Register, Patients, WaitingList };

// The database engine of one workstation: opens a database per operation, keeps the
// PostgreSQL connection pool and remembers which schemas it has already verified, so the
// schema is checked once per location, not on every open.
class DbEngine {
public:
    DbEngine();
    ~DbEngine();
    DbEngine(const DbEngine&) = delete;
    DbEngine& operator=(const DbEngine&) = delete;

    // Opens an existing database. A SQLite file that does not exist is an error
    // (DbErrorNumber::NotFound), never silently created.
    std::unique_ptr<DbConnection> open(const QString& location, DbAccess access, DbTables tables, DbError& error);
    // Creates the SQLite file when it is missing (a PostgreSQL database must exist) and
    // its tables: for the demo clinic, an explicit initialisation the user asked for, and tests.
    bool create(const QString& location, DbTables tables, DbError& error);

    // The one place that maps a location: "postgresql://user@host:port/name" is PostgreSQL
    // (a trailing ".mdb" on the name is dropped, so Path_List + year + ".mdb" names the database
    // "<name><year>"); anything else is a SQLite file, where no extension or ".mdb" becomes ".db".
    static QString resolvedLocation(const QString& location);
    // LIKE pattern for "starts with text": %, _ and \ escaped and '%' appended;
    // use with  LIKE ? ESCAPE '\'
    static QString likePrefix(const QString& text);

    // How long a statement waits for a database locked by another program before failing.
    int busyTimeoutMs() const { return busyTimeoutMs_; }
    void setBusyTimeoutMs(int milliseconds);
    // How many times a statement on this engine's SQLite files had to wait for another program.
    int busyWaits() const { return *busyWaits_; }

private:
    friend class DbSharedReads;
    // A borrowed read-only connection of the innermost shared reads that serve `location`.
    std::unique_ptr<DbConnection> openShared(const DbLocation& location, DbTables tables, DbError& error);
    std::unique_ptr<DbConnection> openOwn(const DbLocation& location, DbAccess access, DbTables tables, DbError& error);
    std::unique_ptr<DbConnection> connect(const DbLocation& location, DbAccess access, bool mayCreate, DbError& error);
    std::unique_ptr<DbConnection> connectSqlite(const DbLocation& location, DbAccess access, bool mayCreate, DbError& error);
    std::unique_ptr<DbConnection> connectPostgres(const DbLocation& location, DbAccess access, DbError& error);
    bool verifySchema(const DbLocation& location, DbConnection& connection, DbAccess access, DbTables tables,
                      bool creating, DbError& error);
    QString nextConnectionName();

    std::shared_ptr<DbConnectionPool> pool_;
    QSet<QString> verifiedSchemas_;
    int busyTimeoutMs_ = 5000;
    std::shared_ptr<std::atomic<int>> busyWaits_ = std::make_shared<std::atomic<int>>(0);
    DbSharedReads* sharedReads_ = nullptr; // the innermost alive
};

} // namespace ortivue
