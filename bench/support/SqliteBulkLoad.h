#pragma once

#include "platform/db/DbSchema.h"

#include <QString>
#include <functional>
#include <sqlite3.h>

namespace ortivue::bench {

// A file beside the benchmark executable, kept and reused by later runs.
QString cachedLocation(const QString& name);

// True for SQLite's success codes; otherwise prints `what` with SQLite's message.
bool sqliteOk(int rc, sqlite3* db, const char* what);

// Makes a table set's SQLite database once, for generated data of a million rows: the
// engine creates the schema, its indexes are set aside, the rows go in through one
// prepared insert in one transaction, and the schema's own index statements build the
// indexes again (unless `withIndexes` is false: a clinic's table may have none). All in a
// temporary file, renamed when complete, so an interrupted run never leaves half a file.
struct BulkLoad {
    QString location; // without extension, as the settings write it
    DbTables tables;
    const char* insertSql;
    std::function<bool(sqlite3*, sqlite3_stmt*)> fill;
    bool withIndexes = true;
};
bool ensureSqliteDatabase(const BulkLoad& load);

// One register row of a filed picture, numbered `number` on the visit `ymd`.
bool insertPictureRow(sqlite3* db, sqlite3_stmt* insert, const QByteArray& code, const QByteArray& ymd, int number);

// The insert for `insertPictureRow`, with the titles given as SQL literals.
QByteArray pictureInsertSql(const char* largeTitle = "' '", const char* smallTitle = "' '");

} // namespace ortivue::bench
