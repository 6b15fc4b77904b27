#pragma once

#include "support/TempFolder.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtTest/QTest>

#include <memory>

namespace ortivue::test {

// The two backends every database test runs on, as a data column "backend".
enum class Backend { Sqlite, Postgres };

const QList<Backend>& allBackends();
const char* backendName(Backend backend);
// A row tag "sqlite: what" / "postgres: what".
QByteArray rowTag(Backend backend, const char* what);
// Adds the column "backend" and one row per backend (for tests with no data of their own).
void addBackendRows();

// Why a backend cannot be used here (PostgreSQL needs ORTIVUE_TEST_PG), or empty.
QString backendUnavailable(Backend backend);
// CI sets ORTIVUE_REQUIRE_PG=1: a missing server then fails the test instead of skipping it.
bool postgresRequired();

// A database that belongs to one test case alone and is removed after it: a file in a fresh
// temporary folder, or a uniquely named database on the test PostgreSQL server.
// Nothing is created on the SQLite side: the location names a file that does not exist yet.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return backend_; }
    // The location as the setup table would hold it (no extension for SQLite).
    QString location() const { return location_; }
    // Where a further database of this test lives ("name" for SQLite, a sibling database for PostgreSQL).
    QString siblingLocation(const QString& name);
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

private:
    Backend backend_;
    std::unique_ptr<TempFolder> folder_;
    QString location_;
    QStringList createdDatabases_;
    QString error_;
};

// A connection of "another program": plain QtSql, outside the engine, for preparing fixtures,
// reading what was stored, holding locks and dropping tables behind the engine's back.
class OtherProgram {
public:
    explicit OtherProgram(const QString& location);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool isOpen() const { return database_.isOpen(); }
    QString lastError() const { return lastError_; }
    bool exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid value when there is none.
    QVariant value(const QString& sql, const QVariantList& values = {});
    // Every row's first column.
    QVariantList column(const QString& sql, const QVariantList& values = {});

private:
    QSqlDatabase database_;
    QString lastError_;
};

} // namespace ortivue::test

// Skips the current data row when its backend is not available, or fails it when it is required.
#define ORTIVUE_REQUIRE_BACKEND(backend)                                                         \
    do {                                                                                          \
        const QString unavailable_ = ortivue::test::backendUnavailable(backend);                  \
        if (!unavailable_.isEmpty()) {                                                            \
            if (ortivue::test::postgresRequired())                                                \
                QFAIL(qPrintable(unavailable_));                                                  \
            QSKIP(qPrintable(unavailable_));                                                      \
        }                                                                                         \
    } while (false)

// Declares `name`, a fresh TestDatabase on the data row's backend.
#define ORTIVUE_FRESH_DATABASE(name)                                                             \
    QFETCH(ortivue::test::Backend, backend);                                                      \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                             \
    ortivue::test::TestDatabase name(backend);                                                    \
    QVERIFY2(name.ok(), qPrintable(name.error()))

Q_DECLARE_METATYPE(ortivue::test::Backend)
