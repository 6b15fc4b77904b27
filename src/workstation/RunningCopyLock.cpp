#include "workstation/RunningCopyLock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

namespace {

// A running copy keeps an exclusive flock on its lock file for as long as it runs, from
// before it writes the file's first byte. Taking that flock ourselves proves that nobody
// holds the file, so removing it cannot take a lock from a copy that is starting.
bool removeUnheldLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return errno == ENOENT || ::unlink(name.constData()) == 0; // unreadable: only its name is left to go by
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::fstat(handle, &opened) == 0 &&
        ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
        removed = ::unlink(name.constData()) == 0;
    ::close(handle);
    return removed;
}

bool heldByAnyone(const QString& path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool held = ::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(handle);
    return held;
}

} // namespace

QString staleLockReason(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the lock file cannot be read");
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return QStringLiteral("the lock file is empty");
    bool isNumber = false;
    const qint64 pid = lines.first().trimmed().toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return QStringLiteral("the lock file names no process");
    const QByteArray host = lines.size() > 2 ? lines.at(2).trimmed() : QByteArray();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toLocal8Bit())
        return {}; // a copy on another machine sharing the folder: only it can tell
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return QStringLiteral("process %1 no longer runs").arg(pid);
    return {};
}

QString removeStaleLock(const QString& path)
{
    const QString reason = staleLockReason(path);
    if (!reason.isEmpty() && !heldByAnyone(path) && removeUnheldLockFile(path))
        return reason;
    return {};
}

RunningCopyLock::RunningCopyLock(const QString& dataDir)
    : path_(dataDir + QStringLiteral("/ortivue.lock"))
    , lock_(path_)
{
    lock_.setStaleLockTime(0); // staleness is judged by the holder, never by the file's age
}

bool RunningCopyLock::acquire()
{
    takeOverReason_ = removeStaleLock(path_);
    return lock_.tryLock(0);
}

} // namespace ortivue
