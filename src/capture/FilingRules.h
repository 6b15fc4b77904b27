#pragma once

#include <QString>

namespace ortivue {

// Why a chart number cannot be filed, as the user reads it, or empty when it can. It goes
// into file names, so it must stay inside the picture folder and be a name every clinic
// share accepts; it must also fit the register's 15-byte code column, or the row would name
// another file than the one written.
QString chartNoFilingProblem(const QString& chartNo);

// The name of picture `number` of a visit: the date followed by the number, no leading zeros.
QString filedPictureName(const QString& ymd, int number);

} // namespace ortivue
