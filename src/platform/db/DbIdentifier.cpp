/*
 * Checks a table or column name against a plain-name rule, returning it trimmed, lower-cased and
 * in double quotes, or an empty string with a StatementFailed error.
 */
#include "platform/db/DbIdentifier.h"

namespace ortivue {

namespace {

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 63 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                             || c == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

QString sqlIdentifier(const QString& name, DbError& error)
{
    const QString trimmed = name.trimmed();
    if (!isPlainName(trimmed)) {
        error = DbError{DbErrorNumber::StatementFailed, QStringLiteral("'%1' is not a table or column name.").arg(trimmed)};
        return {};
    }
    // Example: " Picno " becomes picno in double quotes.
    return u'"' + trimmed.toLower() + u'"';
}

} // namespace ortivue
