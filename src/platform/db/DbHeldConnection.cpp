/*
 * Keeps one engine connection between a window's look-ups. The SQLite file behind it is told apart
 * by the device and inode from stat. get compares the file's identity now with the one recorded at
 * open, drops a stale connection and opens through the engine when none is held. wasHeld tells the
 * caller whether the last connection handed out was reused.
 */
#include "platform/db/DbHeldConnection.h"

#include "platform/db/DbLocation.h"

#include <QFile>

#include <sys/stat.h>

namespace ortivue {

DbHeldConnection::DbHeldConnection(DbEngine& engine, QString location, DbAccess access, DbTables tables)
    : engine_(engine)
    , location_(std::move(location))
    , access_(access)
    , tables_(tables)
{
    DbError ignored;
    const DbLocation where = DbLocation::parse(location_, ignored);
    if (!where.isPostgres())
        filePath_ = where.filePath;
}

DbHeldConnection::~DbHeldConnection() = default;

DbHeldConnection::FileIdentity DbHeldConnection::identityOf(const QString& filePath)
{
    struct stat status {};
    // A file that cannot be stat'ed gives an all-zero identity, so a file removed since the open
    // differs from the one recorded.
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

DbConnection* DbHeldConnection::get(DbError& error)
{
    // A file put in the register's place is another database: the held one would go on
    // reading the file that was there.
    FileIdentity now;
    if (!filePath_.isEmpty()) {
        now = identityOf(filePath_);
        if (connection_ && now != opened_)
            drop();
    }
    // Set before opening, so a failed open also reports false.
    wasHeld_ = connection_ != nullptr;
    if (!connection_) {
        connection_ = engine_.open(location_, access_, tables_, error);
        opened_ = now;
    }
    return connection_.get();
}

void DbHeldConnection::drop()
{
    connection_.reset();
}

} // namespace ortivue
