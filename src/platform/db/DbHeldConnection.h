#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"

#include <QString>

#include <memory>

namespace ortivue {

// A connection a window keeps open between its look-ups, so that a click costs the query and
// not the open (a SQLite file's open reads its schema anew each time; a pooled PostgreSQL
// session is asked whether it is still alive). Each look-up still sees what others wrote
// before it. It is opened afresh when the SQLite file at its place is another file now (a
// register restored or copied in by hand), and after the caller drops it because a look-up on
// it failed (a server that ended the session).
class DbHeldConnection {
public:
    DbHeldConnection(DbEngine& engine, QString location, DbAccess access, DbTables tables);
    ~DbHeldConnection();
    DbHeldConnection(const DbHeldConnection&) = delete;
    DbHeldConnection& operator=(const DbHeldConnection&) = delete;

    // The held connection, opened when there is none (or its file was replaced); null with
    // `error` filled when the database cannot be opened.
    DbConnection* get(DbError& error);
    // Whether `get` hands out a connection it held already, not one opened by this call.
    bool wasHeld() const { return wasHeld_; }
    void drop();

private:
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity identityOf(const QString& filePath);

    DbEngine& engine_;
    QString location_;
    DbAccess access_;
    DbTables tables_;
    QString filePath_; // a SQLite file's own path; empty for PostgreSQL
    FileIdentity opened_;
    std::unique_ptr<DbConnection> connection_;
    bool wasHeld_ = false;
};

} // namespace ortivue
