/*
 * Opens databases for the engine. open parses the location and, when it is read-only, first tries
 * the innermost shared reads that serve it; otherwise it connects and verifies the schema. SQLite
 * opens the file directly and installs a busy-wait handler that counts into busyWaits_. PostgreSQL
 * first takes idle sessions from the pool under a location-plus-access key, probing each one, and
 * only then builds a new session with bounded timeouts and session settings. verifySchema
 * remembers every location, table set and mode it has passed, so later opens skip the checks.
 */
#include "platform/db/DbEngine.h"

#include "platform/db/AnswerDeadline.h"
#include "platform/db/DbConnectionPool.h"
#include "platform/db/DbLocation.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbSharedReads.h"
#include "platform/db/SqliteBusyWait.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace ortivue {

namespace {

const QString sqliteDriver = QStringLiteral("QSQLITE");
const QString postgresDriver = QStringLiteral("QPSQL");

// How long a PostgreSQL server may take to answer a new connection, and a pooled
// connection's check that it is still alive.
constexpr int kConnectSeconds = 3;
constexpr int kProbeAnswerMs = 2000;

// Connection names must be unique in the process, across every engine alive at once.
std::atomic<quint64> connectionSerial{0};

DbError driverMissing(const QString& driver)
{
    return DbError{DbErrorNumber::DriverMissing, QStringLiteral("The Qt SQL driver %1 is not installed.").arg(driver)};
}

// A read-only session carries default_transaction_read_only, so the key keeps the two kinds apart;
// the same server yields one key ending "#ro" and another ending "#rw".
QString poolKey(const DbLocation& location, DbAccess access)
{
    return location.canonical() + (access == DbAccess::ReadOnly ? QStringLiteral("#ro") : QStringLiteral("#rw"));
}

} // namespace

DbEngine::DbEngine()
    : pool_(std::make_shared<DbConnectionPool>())
{
}

DbEngine::~DbEngine() = default;

void DbEngine::setBusyTimeoutMs(int milliseconds)
{
    // Negative values become zero. Connections already made, pooled PostgreSQL sessions included,
    // keep the lock and timeout settings they were given when they were built.
    busyTimeoutMs_ = qMax(0, milliseconds);
}

QString DbEngine::resolvedLocation(const QString& location)
{
    DbError error;
    // An unparsable location comes back trimmed instead of failing, so callers always have a
    // string to compare or show.
    const DbLocation parsed = DbLocation::parse(location, error);
    if (error.failed())
        return location.trimmed();
    return parsed.canonical();
}

QString DbEngine::likePrefix(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

QString DbEngine::nextConnectionName()
{
    // The prefix increment makes the first name end in 1; the counter is shared by every engine in
    // the process.
    return QStringLiteral("ortivue-db-%1").arg(++connectionSerial);
}

std::unique_ptr<DbConnection> DbEngine::open(const QString& location, DbAccess access, DbTables tables, DbError& error)
{
    // Cleared first, so a successful open leaves error.failed() false.
    error.clear();
    const DbLocation parsed = DbLocation::parse(location, error);
    if (error.failed())
        return nullptr;
    // A null result with no error means no shared reads serve this location, and the engine falls
    // through to its own connection.
    if (access == DbAccess::ReadOnly && sharedReads_)
        if (auto shared = openShared(parsed, tables, error); shared || error.failed())
            return shared;
    return openOwn(parsed, access, tables, error);
}

std::unique_ptr<DbConnection> DbEngine::openOwn(const DbLocation& location, DbAccess access, DbTables tables,
                                                DbError& error)
{
    // mayCreate is false, so an open never makes a missing SQLite file.
    auto connection = connect(location, access, false, error);
    if (!connection)
        return nullptr;
    // On failure the connection is destroyed here: a SQLite file is closed and a PostgreSQL
    // session goes back to the pool.
    if (!verifySchema(location, *connection, access, tables, false, error))
        return nullptr;
    return connection;
}

std::unique_ptr<DbConnection> DbEngine::openShared(const DbLocation& location, DbTables tables, DbError& error)
{
    const QString resolved = location.canonical();
    DbSharedReads* shared = sharedReads_;
    // Walks outward from the innermost shared reads to the first one that serves this canonical
    // location.
    while (shared && !shared->serves(resolved))
        shared = shared->outer_;
    if (!shared)
        return nullptr;
    // One closed since the last question is opened afresh.
    if (shared->held_ && !shared->held_->database().isOpen())
        shared->held_.reset();
    // A new held connection is verified inside openOwn. An existing one is checked against this
    // call's tables, which costs a set look-up once its key is remembered.
    if (!shared->held_) {
        shared->held_ = openOwn(location, DbAccess::ReadOnly, tables, error);
        if (!shared->held_)
            return nullptr;
    } else if (!verifySchema(location, *shared->held_, DbAccess::ReadOnly, tables, false, error)) {
        return nullptr;
    }
    // The caller gets a borrowed handle, so destroying it leaves the shared connection open for
    // the next read.
    return shared->held_->borrowed();
}

bool DbEngine::create(const QString& location, DbTables tables, DbError& error)
{
    error.clear();
    const DbLocation parsed = DbLocation::parse(location, error);
    if (error.failed())
        return false;
    // mayCreate lets SQLite make the file. creating=true then skips the presence check and takes
    // the upgrade path.
    auto connection = connect(parsed, DbAccess::ReadWrite, true, error);
    if (!connection)
        return false;
    return verifySchema(parsed, *connection, DbAccess::ReadWrite, tables, true, error);
}

std::unique_ptr<DbConnection> DbEngine::connect(const DbLocation& location, DbAccess access, bool mayCreate,
                                                DbError& error)
{
    return location.isPostgres() ? connectPostgres(location, access, error)
                                 : connectSqlite(location, access, mayCreate, error);
}

std::unique_ptr<DbConnection> DbEngine::connectSqlite(const DbLocation& location, DbAccess access, bool mayCreate,
                                                      DbError& error)
{
    // Checked before opening, because SQLite's default open creates a file that is not there.
    if (!mayCreate && !QFileInfo(location.filePath).isFile()) {
        error = DbError{DbErrorNumber::NotFound, QStringLiteral("Could not find file '%1'.").arg(location.filePath)};
        return nullptr;
    }
    if (!QSqlDatabase::isDriverAvailable(sqliteDriver)) {
        error = driverMissing(sqliteDriver);
        return nullptr;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(sqliteDriver, nextConnectionName());
    database.setDatabaseName(location.filePath);
    if (access == DbAccess::ReadOnly)
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!database.open()) {
        error = dbErrorFrom(database.lastError(), DbErrorNumber::ConnectFailed);
        // The failed database is still registered under its unique name, so it is unregistered
        // here, or each failed attempt would leave one name behind.
        DbConnectionPool::closeAndRemove(database);
        return nullptr;
    }
    // Another program holding the file is waited for, but only so long; then the error path.
    auto busyWait = std::make_unique<SqliteBusyWait>(busyTimeoutMs_, busyWaits_);
    // install needs the driver's native handle; without it the half-made connection is closed and
    // unregistered like a failed open.
    if (!busyWait->install(database)) {
        error = DbError{DbErrorNumber::ConnectFailed, QStringLiteral("The SQLite driver gave no connection handle.")};
        DbConnectionPool::closeAndRemove(database);
        return nullptr;
    }
    // SQLite connections get no pool and no key, so their destructor closes them instead of giving
    // them back.
    auto connection = std::unique_ptr<DbConnection>(new DbConnection(std::move(database), false, {}, {}));
    connection->keepBusyWait(std::move(busyWait));
    return connection;
}

std::unique_ptr<DbConnection> DbEngine::connectPostgres(const DbLocation& location, DbAccess access, DbError& error)
{
    const QString key = poolKey(location, access);
    // Takes idle sessions one by one until one answers the probe or this key's list is empty.
    for (QSqlDatabase idle = pool_->take(key); idle.isValid(); idle = pool_->take(key)) {
        // The server may have ended an idle session; such a connection is dropped, not handed out.
        QSqlQuery probe(idle);
        bool alive = false;
        {
            // "select 1" waits for no lock: a server that answers at all answers it at once,
            // and one that does not must leave time for a new connection and its message.
            const AnswerDeadline deadline(idle, kProbeAnswerMs);
            alive = probe.exec(QStringLiteral("select 1"));
        }
        if (alive) {
            // The probe is cleared before the database moves into the connection, since queries on
            // a connection must be gone before it is.
            probe = QSqlQuery();
            return std::unique_ptr<DbConnection>(new DbConnection(std::move(idle), true, pool_, key));
        }
        probe = QSqlQuery();
        // A dead session is closed and unregistered, and the loop takes the next idle one.
        DbConnectionPool::closeAndRemove(idle);
    }

    // The driver is checked only once no pooled session could be used.
    if (!QSqlDatabase::isDriverAvailable(postgresDriver)) {
        error = driverMissing(postgresDriver);
        return nullptr;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(postgresDriver, nextConnectionName());
    database.setHostName(location.host);
    database.setPort(location.port);
    database.setUserName(location.user);
    database.setDatabaseName(location.databaseName);
    // A silent server must become an error within seconds: the connection attempt, TCP
    // keepalives, unacknowledged data and every statement's answer are bounded. A lock held
    // by another program is waited for first (lock_timeout), so the answer bound lies above it.
    // Connecting waits for no lock, so its bound is short: a pooled connection found dead
    // and a new one that is never answered together stay well inside ten seconds.
    const int keepaliveSeconds = qMax(2, (busyTimeoutMs_ + 999) / 1000);
    const int answerMs = busyTimeoutMs_ + 3000;
    // %2 fills both keepalives_idle and keepalives_count.
    database.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;"
                                              "keepalives_interval=1;keepalives_count=%2;tcp_user_timeout=%3")
                                   .arg(kConnectSeconds)
                                   .arg(keepaliveSeconds)
                                   .arg(answerMs));
    if (!database.open()) {
        error = dbErrorFrom(database.lastError(), DbErrorNumber::ConnectFailed);
        // Becomes NotFound only when the server's "does not exist" text names this database, so a
        // missing role or other object stays a connection failure.
        if (error.text.contains(QLatin1String("does not exist")) && error.text.contains(location.databaseName))
            error.number = DbErrorNumber::NotFound;
        DbConnectionPool::closeAndRemove(database);
        return nullptr;
    }
    // These are set once per new session and kept while it sits in the pool. lock_timeout in
    // milliseconds makes a lock held elsewhere fail after the busy timeout.
    QStringList settings{QStringLiteral("set lock_timeout = %1").arg(busyTimeoutMs_),
                         QStringLiteral("set client_min_messages = warning")};
    if (access == DbAccess::ReadOnly)
        settings << QStringLiteral("set default_transaction_read_only = on");
    for (const QString& setting : std::as_const(settings)) {
        QSqlQuery query(database);
        if (!query.exec(setting)) {
            error = dbErrorFrom(query.lastError(), DbErrorNumber::ConnectFailed);
            // The query is cleared before the database it runs on is closed and unregistered.
            query = QSqlQuery();
            DbConnectionPool::closeAndRemove(database);
            return nullptr;
        }
    }
    return std::unique_ptr<DbConnection>(new DbConnection(std::move(database), true, pool_, key));
}

bool DbEngine::verifySchema(const DbLocation& location, DbConnection& connection, DbAccess access, DbTables tables,
                            bool creating, DbError& error)
{
    // DbTables::None skips every check and remembers nothing.
    if (tables == DbTables::None)
        return true;
    // Upgrades run on create, or on a writable open of this program's own table sets; a read-only
    // open or any other set is only checked for presence.
    const bool upgrading = creating || (access == DbAccess::ReadWrite && DbSchema::isOwnTableSet(tables));
    // A key looks like "<canonical>|<set name>+" when upgrading and "...=" otherwise, so a passed
    // presence check does not excuse a later writable open from upgrading.
    const QString key = location.canonical() + u'|' + DbSchema::tableSetName(tables) + (upgrading ? u'+' : u'=');
    if (verifiedSchemas_.contains(key))
        return true;

    // On create the tables may not exist yet, so the presence check is skipped.
    if (!creating && !DbSchema::tablesPresent(connection, tables, location.canonical(), error))
        return false;
    if (upgrading) {
        const int installed = DbSchema::installedVersion(connection, tables, error);
        // A negative version means reading it failed, with error already filled.
        if (installed < 0)
            return false;
        if (installed != DbSchema::latestVersion(tables) && !DbSchema::upgrade(connection, tables, error))
            return false;
    }
    // Remembered only after every step passed, so a failure is checked again on the next open.
    verifiedSchemas_.insert(key);
    return true;
}

} // namespace ortivue
