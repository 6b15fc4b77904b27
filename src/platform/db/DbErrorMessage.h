#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace ortivue {

// Why a database step failed, as far as the user can act on it.
enum class DbFailureCause {
    Missing,          // the file or the database is not there
    Locked,           // another program or workstation holds it
    NoConnection,     // the server cannot be reached
    PermissionDenied, // the file, folder or role may not be used so
    DiskFull,         // nothing more can be written
    BadLocation,      // the stored location cannot be read
    DriverMissing,    // the program's database driver is not installed
    NotOurs,          // the tables or columns the program needs are missing
    TooNew,           // a newer program has upgraded it
    Other,
};

DbFailureCause dbFailureCause(const DbError& error);

// What the user reads of a failed database step: a Korean sentence naming the cause and
// what to do, then the driver's own text as the detail. The one place where the drivers'
// texts become messages.
QString dbErrorMessage(const DbError& error);

} // namespace ortivue
