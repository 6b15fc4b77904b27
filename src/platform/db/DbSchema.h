#pragma once

#include "platform/db/DbEngine.h"

#include <QString>
#include <QStringList>

namespace ortivue {

// The tables of each table set and their history. Each version is a short script that
// takes the tables from the version before it to this one; the version a database holds
// is kept in the table ortivue_schema, one row per table set.
namespace DbSchema {

// The name under which a table set records its version ("register", "patients", ...).
QString tableSetName(DbTables tables);
int latestVersion(DbTables tables);
// The statements that bring a table set from `version` - 1 to `version`.
QStringList upgradeScript(DbTables tables, int version);
// The table set that holds a table, for openers that only know the table's name.
DbTables tablesHolding(const QString& tableName);

// The table every set is known by ("setup", "capture", "person", "list").
QString mainTable(DbTables tables);
// The column names of that table as this program writes and reads them.
QStringList mainColumns(DbTables tables);
// The setup store and the picture register are this program's own; the patient table and
// the waiting lists belong to the practice's own system, whose schema is never touched.
bool isOwnTableSet(DbTables tables);
// Whether the set's table and every column of it are there; otherwise `error` names the
// database `databaseName`, the table and the first missing column.
bool tablesPresent(DbConnection& connection, DbTables tables, const QString& databaseName, DbError& error);

// The version the database holds; 0 when the set was never created (or the version
// table is missing). -1 and `error` when the version cannot be read for another reason.
int installedVersion(DbConnection& connection, DbTables tables, DbError& error);
// Applies every missing step, each in its own transaction, and records its version.
// A database newer than this program is left alone and reported.
bool upgrade(DbConnection& connection, DbTables tables, DbError& error);

} // namespace DbSchema

} // namespace ortivue
