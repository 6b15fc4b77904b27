#include "platform/files/ProcessOwnedName.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace ortivue {

namespace {

QString thisHost()
{
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    return host.isEmpty() ? QStringLiteral("_") : host;
}

// The moment a process started, from /proc: its start in clock ticks after boot, and the
// boot time. Empty when the process is gone or /proc cannot tell.
std::optional<QDateTime> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks; the fields count from after it.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartTimeField = 19; // field 22 of the whole line
    if (fields.size() <= kStartTimeField)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[kStartTimeField].toLongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return std::nullopt;
    for (const QByteArray& systemLine : system.readAll().split('\n'))
        if (systemLine.startsWith("btime ")) {
            const qint64 boot = systemLine.mid(6).trimmed().toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / ticksPerSecond);
        }
    return std::nullopt;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString processOwnerTag()
{
    return QStringLiteral("%1.%2").arg(thisHost()).arg(QCoreApplication::applicationPid());
}

std::optional<ProcessOwner> parseProcessOwnerTag(const QString& tag)
{
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9_-]+)\\.([0-9]{1,10})$"));
    const QRegularExpressionMatch match = form.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    return ProcessOwner{match.captured(1), match.captured(2).toLongLong()};
}

bool isLeftoverOfEndedProcess(const std::optional<ProcessOwner>& owner, const QDateTime& lastWritten,
                              const QDateTime& now)
{
    if (!owner || owner->host != thisHost())
        return lastWritten.secsTo(now) > kForeignLeftoverAgeSeconds;
    if (owner->pid == QCoreApplication::applicationPid())
        return false;
    if (!processRuns(owner->pid))
        return true;
    // The id may have been given to a newer process since; the boot time is known to the
    // second only, so a margin keeps a live owner from ever looking newer than its file.
    const std::optional<QDateTime> started = processStart(owner->pid);
    return started && *started > lastWritten.addSecs(2);
}

} // namespace ortivue
