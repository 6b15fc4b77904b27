/*
 * Builds large SQLite benchmark databases once and keeps them for later runs. ensureSqliteDatabase
 * has DbEngine create the schema in a "-building" file, then works on it with raw SQLite. It drops
 * the indexes, feeds rows through the caller's fill callback into one prepared insert inside one
 * transaction, and rebuilds the indexes from the schema's upgrade scripts. Only when every step
 * succeeded is the file renamed into place. insertPictureRow with pictureInsertSql is one such
 * fill, with the statement's placeholders and the row's bindings matched by position.
 */
#include "SqliteBulkLoad.h"

#include "platform/db/DbEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace ortivue::bench {

namespace {

// Keeps every upgrade statement containing " index ", in version order, so the indexes come back
// as the engine's own upgrades would leave them.
QList<QByteArray> indexStatements(DbTables tables)
{
    QList<QByteArray> statements;
    for (int version = 1; version <= DbSchema::latestVersion(tables); ++version) {
        for (const QString& statement : DbSchema::upgradeScript(tables, version)) {
            if (statement.contains(QLatin1String(" index ")))
                statements << statement.toUtf8();
        }
    }
    return statements;
}

bool dropIndexes(sqlite3* db)
{
    QList<QByteArray> names;
    sqlite3_stmt* query = nullptr;
    // "sql is not null" leaves out SQLite's automatic indexes for unique and primary-key
    // constraints, which cannot be dropped.
    if (!sqliteOk(sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'index' and sql is not null", -1,
                                     &query, nullptr),
                  db, "list indexes"))
        return false;
    while (sqlite3_step(query) == SQLITE_ROW)
        names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    // Names are gathered and the query finalized before any drop, so no statement is still reading
    // sqlite_master while it changes.
    sqlite3_finalize(query);
    bool ok = true;
    for (const QByteArray& name : std::as_const(names))
        ok = ok &&
             sqliteOk(sqlite3_exec(db, QByteArray("drop index \"" + name + '"').constData(), nullptr, nullptr, nullptr),
                      db, "drop index");
    return ok;
}

} // namespace

QString cachedLocation(const QString& name)
{
    return QDir(QStringLiteral(ORTIVUE_BENCH_CACHE_DIR)).filePath(name);
}

bool sqliteOk(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

bool ensureSqliteDatabase(const BulkLoad& load)
{
    const QString file = DbEngine::resolvedLocation(load.location);
    // An existing file counts as complete, because only a finished build is ever renamed to this
    // name.
    if (QFile::exists(file))
        return true;
    const QString building = load.location + QStringLiteral("-building");
    // Clears a build left behind by an interrupted run.
    QFile::remove(DbEngine::resolvedLocation(building));
    QElapsedTimer timer;
    timer.start();
    {
        // The engine lives only in this block, so it is gone before SQLite opens the file
        // directly.
        DbEngine engine;
        DbError error;
        if (!engine.create(building, load.tables, error)) {
            std::fprintf(stderr, "create: %s\n", qPrintable(error.text));
            return false;
        }
    }
    sqlite3* db = nullptr;
    const QByteArray path = DbEngine::resolvedLocation(building).toUtf8();
    bool ok = sqliteOk(sqlite3_open(path.constData(), &db), db, "open");
    // A negative cache_size is in KiB, so this is 256 MiB; without sync or journal, a crash can
    // only damage the -building file, which the next run removes.
    sqlite3_exec(db, "pragma cache_size = -262144; pragma synchronous = off; pragma journal_mode = off", nullptr,
                 nullptr, nullptr);
    ok = ok && sqliteOk(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin") && dropIndexes(db);
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqliteOk(sqlite3_prepare_v2(db, load.insertSql, -1, &insert, nullptr), db, "prepare") &&
         load.fill(db, insert);
    sqlite3_finalize(insert);
    // With withIndexes false, the dropped indexes are not built again and the table is left
    // without any.
    if (load.withIndexes) {
        for (const QByteArray& statement : indexStatements(load.tables))
            ok = ok && sqliteOk(sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr), db, "index");
    }
    // analyze runs after commit, so the planner's statistics cover the full data.
    ok = ok && sqliteOk(sqlite3_exec(db, "commit; analyze", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    // A failed build keeps its -building name, and the next run removes it.
    if (!ok || !QFile::rename(DbEngine::resolvedLocation(building), file))
        return false;
    std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(file), timer.elapsed() / 1000.0);
    return true;
}

bool insertPictureRow(sqlite3* db, sqlite3_stmt* insert, const QByteArray& code, const QByteArray& ymd, int number)
{
    const QByteArray picno = QByteArray::number(number);
    // For ymd Y, code C and number 3, the key is Y^C^3 and the name Y3.
    const QByteArray key = ymd + '^' + code + '^' + picno;
    const QByteArray name = ymd + picno;
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, ymd.constData(), int(ymd.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, number);
    sqlite3_bind_text(insert, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool ok = sqliteOk(sqlite3_step(insert), db, "insert");
    // The reset lets the same statement take the next row; the next call binds all five values
    // again.
    sqlite3_reset(insert);
    return ok;
}

QByteArray pictureInsertSql(const char* largeTitle, const char* smallTitle)
{
    // The five ? match insertPictureRow's bindings by position; the titles are spliced in as text,
    // so they must already be quoted SQL literals.
    return QByteArray("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                      "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ") +
           largeTitle + ", " + smallTitle + ", ' ')";
}

} // namespace ortivue::bench
