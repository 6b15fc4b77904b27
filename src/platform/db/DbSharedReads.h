#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

#include <memory>

class QThread;

namespace ortivue {

class DbEngine;

// While one is alive, the read-only opens of its database on the thread that made it get one
// connection, opened at the first of them. A window that asks the register several things for
// one load (file check, recipes, measurements, tooth tags) pays one open, not one for each
// question. Each query still sees what others wrote before it. Writable opens, other
// databases and other threads open as before; one made within another for the same database
// leaves the lending to the outer one.
class DbSharedReads {
public:
    DbSharedReads(DbEngine& engine, const QString& location);
    ~DbSharedReads();
    DbSharedReads(const DbSharedReads&) = delete;
    DbSharedReads& operator=(const DbSharedReads&) = delete;

private:
    friend class DbEngine;
    // Whether an open of `resolvedLocation` on the calling thread is lent this one's connection.
    bool serves(const QString& resolvedLocation) const;

    DbEngine& engine_;
    QString location_; // resolved
    QThread* thread_;
    std::unique_ptr<DbConnection> held_;
    DbSharedReads* outer_; // the one alive before this one, lending again once this one ends
    bool linked_ = false;  // false within an outer one that serves the same database
};

} // namespace ortivue
