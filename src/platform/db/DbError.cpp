#include "platform/db/DbError.h"

#include <QSqlError>

namespace ortivue {

namespace {

// PostgreSQL's message carries a severity prefix, the statement with a caret under the fault
// and the SQLSTATE in brackets; the user reads the first line without the prefix.
QString readableText(const QString& text)
{
    QString line = text.section(u'\n', 0, 0).trimmed();
    for (const QLatin1String prefix : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        if (line.startsWith(prefix))
            line = line.mid(prefix.size()).trimmed();
    }
    return line.isEmpty() ? text.trimmed() : line;
}

} // namespace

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
    error.text = readableText(error.text);
    return error;
}

} // namespace ortivue
