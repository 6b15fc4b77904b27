#include "platform/db/DbLocation.h"

#include <QFileInfo>
#include <QUrl>

namespace ortivue {

namespace {

const QString postgresScheme = QStringLiteral("postgresql://");
const QString accessSuffix = QStringLiteral(".mdb");
const QString sqliteSuffix = QStringLiteral(".db");

bool isPostgresText(const QString& location)
{
    return location.startsWith(postgresScheme, Qt::CaseInsensitive);
}

// Locations are stored without extension, and some callers add ".mdb" themselves:
// both forms reach the same SQLite file.
QString sqliteFileFor(const QString& location)
{
    // QFileInfo::suffix is the text after the last dot of the file name: "C:/reg/pics" becomes
    // "C:/reg/pics.db", "pics.MDB" becomes "pics.db", and any other extension is kept as it is.
    const QString suffix = QFileInfo(location).suffix();
    if (suffix.isEmpty())
        return location + sqliteSuffix;
    if (suffix.compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0)
        return location.chopped(accessSuffix.size()) + sqliteSuffix;
    return location;
}

// The messages never repeat the location: it may hold a password the user mistakenly typed.
DbError badLocation(const QString& why)
{
    return DbError{DbErrorNumber::BadLocation, why};
}

} // namespace

QString DbLocation::canonical() const
{
    if (!isPostgres())
        return filePath;
    QString text = postgresScheme;
    if (!user.isEmpty())
        text += QString::fromUtf8(QUrl::toPercentEncoding(user)) + u'@';
    // The port is always written, even the default 5432, so locations with and without ":5432"
    // give the same text.
    text += QString::fromUtf8(QUrl::toPercentEncoding(host)) + u':' + QString::number(port) + u'/'
            + QString::fromUtf8(QUrl::toPercentEncoding(databaseName));
    return text;
}

DbLocation DbLocation::parse(const QString& rawLocation, DbError& error)
{
    error.clear();
    DbLocation result;
    const QString location = rawLocation.trimmed();
    if (location.isEmpty()) {
        error = badLocation(QStringLiteral("No database location is set."));
        return result;
    }
    if (!isPostgresText(location)) {
        result.filePath = sqliteFileFor(location);
        return result;
    }

    result.kind = Kind::Postgres;
    const QString rest = location.mid(postgresScheme.size());
    if (rest.contains(u'?') || rest.contains(u'#')) {
        error = badLocation(QStringLiteral("A PostgreSQL location takes no options after its database name."));
        return result;
    }
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    QString name = slash < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
    if (name.endsWith(accessSuffix, Qt::CaseInsensitive))
        name.chop(accessSuffix.size());
    if (name.isEmpty() || name.contains(u'/')) {
        error = badLocation(QStringLiteral("A PostgreSQL location needs one database name after the host."));
        return result;
    }
    result.databaseName = name;

    QString hostPort = authority;
    // The last '@' divides user from host, so a user name holding '@' still parses.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        if (userInfo.contains(u':')) {
            // The location is kept in the setup table in the clear; a password there would be
            // readable by anyone who can read the table.
            error = badLocation(QStringLiteral(
                "A PostgreSQL location must not carry a password; put it in ~/.pgpass or PGPASSWORD."));
            return result;
        }
        result.user = QUrl::fromPercentEncoding(userInfo.toUtf8());
        hostPort = authority.mid(at + 1);
    }
    const qsizetype colon = hostPort.lastIndexOf(u':');
    // A colon counts as the port separator unless the text ends in ']', so a bracketed IPv6
    // address such as "[::1]" keeps its colons, while "[::1]:5433" gives port 5433.
    if (colon >= 0 && !hostPort.endsWith(u']')) {
        bool numeric = false;
        const int port = hostPort.mid(colon + 1).toInt(&numeric);
        if (!numeric || port <= 0 || port > 65535) {
            error = badLocation(QStringLiteral("The port of a PostgreSQL location must be a number from 1 to 65535."));
            return result;
        }
        result.port = port;
        hostPort.truncate(colon);
    }
    if (hostPort.startsWith(u'[') && hostPort.endsWith(u']'))
        hostPort = hostPort.mid(1, hostPort.size() - 2);
    result.host = QUrl::fromPercentEncoding(hostPort.toUtf8());
    return result;
}

} // namespace ortivue
