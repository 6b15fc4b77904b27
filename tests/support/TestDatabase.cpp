/*
 * Gives each test case its own database on SQLite or PostgreSQL, plus a plain QtSql side
 * connection. PostgreSQL databases are created and dropped through one-statement admin connections
 * to the server named in ORTIVUE_TEST_PG, parsed with DbLocation.
 */
#include "support/TestDatabase.h"

#include "platform/db/DbEngine.h"
#include "platform/db/DbLocation.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace ortivue::test {

namespace {

// Shared by connection names and database names, so each is unique within the process, from any
// thread.
std::atomic<int> serial{0};

QString adminLocation()
{
    return qEnvironmentVariable("ORTIVUE_TEST_PG").trimmed();
}

// Opens a plain QtSql connection to a location in the engine's own notation.
QSqlDatabase connectTo(const QString& location, QString& error)
{
    DbError parseError;
    const DbLocation parsed = DbLocation::parse(location, parseError);
    if (parseError.failed()) {
        error = parseError.text;
        return {};
    }
    // QtSql keeps connections in a process-wide registry by name. A fresh name keeps this
    // connection from replacing another.
    const QString name = QStringLiteral("test-other-%1").arg(++serial);
    QSqlDatabase database;
    if (parsed.isPostgres()) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        database.setHostName(parsed.host);
        database.setPort(parsed.port);
        database.setUserName(parsed.user);
        database.setDatabaseName(parsed.databaseName);
    } else {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(parsed.filePath);
    }
    // After a failed open the registered connection is still returned, so callers still release it
    // through closeAndRemove.
    if (!database.open())
        error = database.lastError().text();
    return database;
}

void closeAndRemove(QSqlDatabase& database)
{
    const QString name = database.connectionName();
    database.close();
    // The handle is dropped before removeDatabase, because otherwise removeDatabase warns that the
    // connection is still in use.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool adminExec(const QString& sql, QString& error)
{
    QSqlDatabase admin = connectTo(adminLocation(), error);
    bool ok = false;
    if (error.isEmpty()) {
        QSqlQuery query(admin);
        ok = query.exec(sql);
        if (!ok)
            error = query.lastError().text();
    }
    // The admin connection is released whether or not the statement succeeded.
    closeAndRemove(admin);
    return ok;
}

QString postgresLocationFor(const QString& databaseName)
{
    DbError error;
    // Only the database name of the admin location changes; host, port and user stay as they are.
    DbLocation parsed = DbLocation::parse(adminLocation(), error);
    parsed.databaseName = databaseName;
    return parsed.canonical();
}

} // namespace

const QList<Backend>& allBackends()
{
    static const QList<Backend> backends{Backend::Sqlite, Backend::Postgres};
    return backends;
}

const char* backendName(Backend backend)
{
    return backend == Backend::Sqlite ? "sqlite" : "postgres";
}

QByteArray rowTag(Backend backend, const char* what)
{
    return QByteArray(backendName(backend)) + ": " + what;
}

void addBackendRows()
{
    QTest::addColumn<Backend>("backend");
    for (const Backend backend : allBackends())
        QTest::newRow(backendName(backend)) << backend;
}

QString backendUnavailable(Backend backend)
{
    // SQLite needs nothing from the environment, so only PostgreSQL can be unavailable.
    if (backend == Backend::Postgres && adminLocation().isEmpty())
        return QStringLiteral("ORTIVUE_TEST_PG is not set (run the tests through scripts/with-postgres)");
    return {};
}

bool postgresRequired()
{
    // Only the exact value 1 counts. Any other value, or none, leaves a missing server skipped.
    return qEnvironmentVariable("ORTIVUE_REQUIRE_PG") == QLatin1String("1");
}

TestDatabase::TestDatabase(Backend backend)
    : backend_(backend)
{
    if (backend == Backend::Sqlite) {
        folder_ = std::make_unique<TempFolder>();
        location_ = folder_->file(QStringLiteral("register"));
        return;
    }
    location_ = siblingLocation(QStringLiteral("register"));
}

QString TestDatabase::siblingLocation(const QString& name)
{
    if (backend_ == Backend::Sqlite)
        return folder_->file(name);
    // For pid 4242, serial 7 and name "Archive", this gives ortivue_t4242_7_archive. The lower
    // case matches how PostgreSQL folds an unquoted name.
    const QString databaseName = QStringLiteral("ortivue_t%1_%2_%3")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(++serial)
                                     .arg(name.toLower());
    // On failure, error_ keeps the server's text, ok() turns false and the returned location is
    // empty.
    if (!adminExec(QStringLiteral("create database %1").arg(databaseName), error_))
        return {};
    // Only databases that were actually created are recorded for dropping.
    createdDatabases_ << databaseName;
    return postgresLocationFor(databaseName);
}

TestDatabase::~TestDatabase()
{
    for (const QString& name : std::as_const(createdDatabases_)) {
        QString ignored;
        // FORCE ends the sessions an engine's pool may still hold.
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(name), ignored);
    }
}

OtherProgram::OtherProgram(const QString& location)
{
    database_ = connectTo(location, lastError_);
}

OtherProgram::~OtherProgram()
{
    closeAndRemove(database_);
}

bool OtherProgram::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(database_);
    // Without values, the statement runs unprepared. With values, they are bound positionally, in
    // order.
    if (values.isEmpty()) {
        const bool ok = query.exec(sql);
        lastError_ = ok ? QString() : query.lastError().text();
        return ok;
    }
    if (!query.prepare(sql)) {
        lastError_ = query.lastError().text();
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return false;
    }
    // A success clears any error left by an earlier call.
    lastError_.clear();
    return true;
}

QVariant OtherProgram::value(const QString& sql, const QVariantList& values)
{
    const QVariantList rows = column(sql, values);
    return rows.isEmpty() ? QVariant() : rows.first();
}

QVariantList OtherProgram::column(const QString& sql, const QVariantList& values)
{
    QVariantList rows;
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        lastError_ = query.lastError().text();
        return rows;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return rows;
    }
    // Only each row's first column is kept. A failed prepare or exec returns an empty list and
    // sets lastError_.
    while (query.next())
        rows << query.value(0);
    return rows;
}

} // namespace ortivue::test
