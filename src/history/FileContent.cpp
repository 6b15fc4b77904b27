/*
 * Derives a file's content identity (SHA-256 hex, size and write time to the millisecond, UTC) by
 * reading it through a plain descriptor. contentOfFile and contentOfFileIn hash what they read.
 * contentWhenFileHolds instead compares the file with bytes already in memory and hashes only
 * those, or takes a recorded hash when size and time still match. Each thread keeps one 1 MiB read
 * buffer and one digest, reused by every call on that thread. utcText and utcNow give the
 * millisecond text form that msOfUtcText parses back.
 */
#include "history/FileContent.h"

#include "platform/ondemand/Sha256.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {


FileContent contentOfFile(const QString& path)
{
    // AT_FDCWD makes openat resolve a relative path from the current directory, just as open
    // would.
    return contentOfFileIn(AT_FDCWD, path);
}

FileContent contentOfFileIn(int directory, const QString& name)
{
    FileContent content;
    const int handle = ::openat(directory, QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return content;
    struct stat status {};
    // One digest per hashing thread, started afresh for each file.
    static thread_local Sha256 hash;
    // The digest is shared by every call on this thread, so without this reset the bytes of the
    // previous file would still be in it.
    hash.reset();
    // A directory, device or pipe fails here, so nothing is read and the content comes back empty.
    bool ok = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
    static thread_local QByteArray block(1 << 20, Qt::Uninitialized);
    // The bytes the file held when it was looked at: reading stops at that size, which
    // spares a read that only finds the end.
    qint64 left = status.st_size;
    while (ok && left > 0) {
        const ssize_t got = ::read(handle, block.data(), size_t(qMin<qint64>(block.size(), left)));
        // A read cut short by a signal is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = false; // shorter than it said: changing under us
            break;
        }
        left -= got;
        hash.add(block.constData(), got);
    }
    ::close(handle);
    const QByteArray digest = ok ? hash.hex() : QByteArray();
    if (digest.isEmpty())
        return content;
    content.sha256 = QString::fromLatin1(digest);
    content.size = status.st_size;
    content.written = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    return content;
}

FileContent contentWhenFileHolds(const QString& path, const QByteArray& bytes, const FileContent& recorded)
{
    FileContent content;
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return content;
    struct stat status {};
    // A size that differs from the bytes' size decides the answer before any read.
    bool same = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == bytes.size();
    static thread_local QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 at = 0;
    while (same && at < bytes.size()) {
        const ssize_t got = ::read(handle, block.data(), size_t(qMin<qint64>(block.size(), bytes.size() - at)));
        if (got < 0 && errno == EINTR)
            continue;
        // An early end of file or a read error (got <= 0) counts as a mismatch and ends the loop.
        same = got > 0 && std::memcmp(block.constData(), bytes.constData() + at, size_t(got)) == 0;
        at += got;
    }
    ::close(handle);
    if (!same)
        return content;
    content.size = status.st_size;
    content.written = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    // The time is compared to the millisecond, the precision both sides were made with; any
    // difference means `bytes` are hashed instead.
    const bool asRecorded = recorded.exists() && recorded.size == content.size && recorded.written == content.written;
    content.sha256 = asRecorded ? recorded.sha256 : sha256Of(bytes);
    return content;
}

QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(Sha256::hexOf(bytes));
}

QString utcText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString utcNow()
{
    return utcText(QDateTime::currentDateTimeUtc());
}

} // namespace ortivue
