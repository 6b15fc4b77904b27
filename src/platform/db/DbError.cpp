#include "platform/db/DbError.h"

#include <QSqlError>

namespace ortivue {

DbError dbErrorFrom(const QSqlError& sqlError, int fallbackNumber)
{
    DbError error;
    bool numeric = false;
    const int native = sqlError.nativeErrorCode().trimmed().toInt(&numeric);
    error.number = (numeric && native != 0) ? native : fallbackNumber;
    error.text = sqlError.databaseText().trimmed();
    if (error.text.isEmpty())
        error.text = sqlError.driverText().trimmed();
    if (error.text.isEmpty())
        error.text = sqlError.text().trimmed();
    return error;
}

} // namespace ortivue
