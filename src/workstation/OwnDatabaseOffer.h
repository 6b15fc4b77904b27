#pragma once

#include "platform/db/DbEngine.h"

#include <QString>

namespace ortivue {

class Asker;

// Makes sure one of this program's own databases (the setup store, the picture register) is
// there before the user relies on it. A database that does not exist is created only when the
// user says yes to `missingText` followed by the question; anything else that keeps it from
// opening is told. True when it can be used.
bool offerOwnDatabase(DbEngine& engine, Asker& asker, const QString& location, DbTables tables,
                      const QString& missingText);

} // namespace ortivue
