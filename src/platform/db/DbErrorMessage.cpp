/*
 * Turns a DbError into a cause the user can act on and a Korean message. dbFailureCause first maps
 * this program's fixed numbers and a few numeric PostgreSQL SQLSTATEs, then connection-class
 * states. Next it reads SQLite result codes by their low byte, and it falls back to phrases found
 * in the driver's text. dbErrorMessage puts the cause's sentence before that text.
 */
#include "platform/db/DbErrorMessage.h"

#include <QStringList>

namespace ortivue {

namespace {

// SQLite's primary result codes; an extended code keeps the primary one in its low byte.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteAuth = 23;
// Extended codes stay below this; the all-digit SQLSTATEs below it (classes 01 to 09) never end in a
// byte that names one of the codes above.
constexpr int kSqliteLargestExtended = 0x3FFF;

// PostgreSQL SQLSTATEs that are all digits arrive as numbers ("08006" as 8006).
bool isPostgresConnectionState(int number)
{
    // Class 08 states such as "08006" reach this check as 8006, because dbErrorFrom reads
    // all-digit codes as numbers.
    return number == 8000 || number == 8001 || number == 8003 || number == 8004 || number == 8006 ||
           number == 8007;
}

bool mentions(const QString& text, std::initializer_list<const char*> phrases)
{
    // Matching is a case-insensitive substring test, and the first phrase found decides.
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

// Drivers that give no number of their own still say what happened.
DbFailureCause causeFromText(const QString& text)
{
    // The lists are tried in this order, so a text matching two of them takes the earlier cause; a
    // text with both "locked" and "timed out" is Locked, not NoConnection.
    if (mentions(text, {"disk is full", "disk full", "no space left"}))
        return DbFailureCause::DiskFull;
    if (mentions(text, {"locked", "lock timeout", "could not obtain lock", "deadlock"}))
        return DbFailureCause::Locked;
    // "unable to open database file" counts as a permission problem, as SQLITE_CANTOPEN does
    // below.
    if (mentions(text, {"permission denied", "read-only", "readonly", "password authentication failed",
                        "not permitted", "access denied", "unable to open database file"}))
        return DbFailureCause::PermissionDenied;
    if (mentions(text, {"could not connect", "connection refused", "connection to server", "server closed the connection",
                        "timeout expired", "timed out", "no route to host", "could not translate host name",
                        "network is unreachable", "terminating connection"}))
        return DbFailureCause::NoConnection;
    // Text that matches no phrase, an empty one included, gives Other.
    return DbFailureCause::Other;
}

QString sentence(DbFailureCause cause)
{
    switch (cause) {
    case DbFailureCause::Missing:
        return QStringLiteral("데이타베이스를 찾을 수 없습니다. 사용자 기본 설정의 데이타베이스 위치를 확인하세요.");
    case DbFailureCause::Locked:
        return QStringLiteral("다른 프로그램이나 다른 컴퓨터가 데이타베이스를 사용하고 있습니다. 잠시 후 다시 하세요.");
    case DbFailureCause::NoConnection:
        return QStringLiteral("데이타베이스 서버에 연결할 수 없습니다. 서버가 켜져 있는지, 네트워크가 연결되어 있는지 확인하세요.");
    case DbFailureCause::PermissionDenied:
        return QStringLiteral("데이타베이스를 사용할 권한이 없습니다. 화일과 폴더의 권한이나 데이타베이스 계정을 확인하세요.");
    case DbFailureCause::DiskFull:
        return QStringLiteral("디스크가 가득 차서 데이타베이스에 기록하지 못하였습니다. 디스크 공간을 비운 뒤 다시 하세요.");
    case DbFailureCause::BadLocation:
        return QStringLiteral("데이타베이스 위치가 올바르지 않습니다. 사용자 기본 설정을 확인하세요.");
    case DbFailureCause::DriverMissing:
        return QStringLiteral("데이타베이스 드라이버가 설치되어 있지 않습니다. 프로그램을 다시 설치하세요.");
    case DbFailureCause::NotOurs:
        return QStringLiteral("데이타베이스에 이 프로그램이 쓰는 표가 없습니다. 데이타베이스 위치를 확인하세요.");
    case DbFailureCause::TooNew:
        return QStringLiteral("더 새로운 프로그램이 고친 데이타베이스입니다. 이 프로그램을 새 판으로 바꾸세요.");
    case DbFailureCause::Other:
        break;
    }
    // Other falls out of the switch to the general sentence, which names no cause.
    return QStringLiteral("데이타베이스 작업을 하지 못하였습니다.");
}

} // namespace

DbFailureCause dbFailureCause(const DbError& error)
{
    // The program's own fixed numbers are mapped first; they lie above every code tested later.
    switch (error.number) {
    case DbErrorNumber::NotFound:
        return DbFailureCause::Missing;
    case DbErrorNumber::BadLocation:
        return DbFailureCause::BadLocation;
    case DbErrorNumber::DriverMissing:
        return DbFailureCause::DriverMissing;
    case DbErrorNumber::SchemaMissing:
        return DbFailureCause::NotOurs;
    case DbErrorNumber::SchemaTooNew:
        return DbFailureCause::TooNew;
    // A connect failure whose text names no known cause is still reported as NoConnection, but
    // text about a password or a full disk keeps that cause.
    case DbErrorNumber::ConnectFailed: {
        const DbFailureCause cause = causeFromText(error.text);
        return cause == DbFailureCause::Other ? DbFailureCause::NoConnection : cause;
    }
    case 42501: // insufficient_privilege
    case 25006: // read_only_sql_transaction: a read-only role or workstation
        return DbFailureCause::PermissionDenied;
    case 53100: // disk_full
        return DbFailureCause::DiskFull;
    default:
        break;
    }
    if (isPostgresConnectionState(error.number))
        return DbFailureCause::NoConnection;
    // Only numbers up to 0x3FFF are read as SQLite codes. For example, 517 (0x205) has low byte 5
    // and is Locked, while five-digit SQLSTATEs like 42501 were handled above.
    if (error.number > 0 && error.number <= kSqliteLargestExtended) {
        switch (error.number & 0xFF) {
        case kSqliteBusy:
        case kSqliteLocked:
            return DbFailureCause::Locked;
        case kSqlitePerm:
        case kSqliteReadOnly:
        case kSqliteAuth:
        case kSqliteCantOpen:
            return DbFailureCause::PermissionDenied;
        case kSqliteFull:
            return DbFailureCause::DiskFull;
        default:
            break;
        }
    }
    // Numbers that map to nothing, StatementFailed among them, are judged by their text.
    return causeFromText(error.text);
}

QString dbErrorMessage(const DbError& error)
{
    const QString detail = error.text.trimmed();
    const QString lead = sentence(dbFailureCause(error));
    // A Locked error with text "database is locked" gives the Locked sentence, a newline and then
    // "(database is locked)"; an empty text gives the sentence alone.
    return detail.isEmpty() ? lead : lead + QStringLiteral("\n(") + detail + u')';
}

} // namespace ortivue
