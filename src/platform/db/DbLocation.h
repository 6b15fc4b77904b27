#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace ortivue {

// Where a database lives, decoded from the one text form the setup table stores:
// "postgresql://user@host:port/name" for a PostgreSQL database, anything else a SQLite file.
struct DbLocation {
    enum class Kind { SqliteFile, Postgres };
    Kind kind = Kind::SqliteFile;
    QString filePath;   // SQLite: the file, with ".db" in place of a missing or ".mdb" extension
    QString user;       // PostgreSQL: empty lets libpq choose
    QString host;       // PostgreSQL: a name, an address, or a Unix socket folder (percent-decoded)
    int port = 5432;
    QString databaseName;

    bool isPostgres() const { return kind == Kind::Postgres; }
    // The canonical text of the location, the same for every way of writing it that reaches
    // the same database; used as the key of verified schemas and pooled connections.
    QString canonical() const;

    // Decodes a location. A PostgreSQL location with a password, a query part or no database
    // name is refused: passwords come from libpq's .pgpass or PGPASSWORD, never from the
    // setup table where every user can read them.
    static DbLocation parse(const QString& location, DbError& error);
};

} // namespace ortivue
