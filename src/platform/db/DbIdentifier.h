#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace ortivue {

// A table or column name for an SQL statement, quoted. Names cannot be bound like values, so
// only plain names (letters, digits, underscores, not starting with a digit) are accepted;
// they are lower-cased, the form both backends give names created without quotes.
// Empty result and `error` for anything else.
QString sqlIdentifier(const QString& name, DbError& error);

} // namespace ortivue
