/*
 * Keeps the earlier bytes of a picture as content-named, read-only files in a hidden versions
 * folder beside it, and moves deleted pictures into a hidden recycle folder under names that
 * record when and by which process they went. keep() writes a version under a random temporary
 * name, syncs it, gives it its hash name without replacing any file, then syncs the folder so the
 * new name survives a crash. recycle() and putBack() move files in and out of the recycle folder
 * with renames that never overwrite, and parseRecycledName() reads back the name that recycle()
 * built.
 */
#include "history/PictureVersions.h"

#include "platform/files/ProcessOwnedName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue::PictureVersions {

namespace {

// Turns an errno value into the system's text for the Korean messages below.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool makeFolder(const QString& folder, QString& problem)
{
    if (QFileInfo(folder).isDir())
        return true;
    // EEXIST counts as success, because another process may create the folder between the check
    // above and this call.
    if (::mkdir(QFile::encodeName(folder).constData(), 0750) == 0 || errno == EEXIST)
        return true;
    problem = QStringLiteral("'%1' 폴더를 만들 수 없습니다 (%2).").arg(folder, reason(errno));
    return false;
}

// Syncs the folder itself so that a rename or a new name in it reaches the disk; a folder that
// cannot be opened is simply not synced.
void syncFolder(const QString& folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// Loops because write may take only part of the bytes; an interrupted call is retried, and an
// error or a write of nothing gives false.
bool writeAll(int handle, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Gives a whole temporary file a name that no file has yet; a name already taken holds the
// same bytes, because names are hashes.
bool claim(const QByteArray& temporary, const QByteArray& final)
{
    // RENAME_NOREPLACE fails with EEXIST rather than replace a file that already has the name.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        ::unlink(temporary.constData());
        return true;
    }
    // These errors mean the kernel or file system lacks the no-replace rename; a hard link, which
    // also never replaces, is used instead, and the temporary name is dropped either way.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    const bool linked = ::link(temporary.constData(), final.constData()) == 0 || errno == EEXIST;
    ::unlink(temporary.constData());
    return linked;
}

// Eight date digits, 'T', then nine digits of hours, minutes, seconds and milliseconds, which is
// the shape the pattern in parseRecycledName() expects.
const QString kStampFormat = QStringLiteral("yyyyMMddTHHmmsszzz");

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString versionsFolder(const QString& pictureFolder)
{
    return pictureFolder + QStringLiteral("/.versions");
}

QString recycleFolder(const QString& pictureFolder)
{
    return pictureFolder + QStringLiteral("/.recycle");
}

QString versionPath(const QString& pictureFolder, const QString& sha256)
{
    return versionsFolder(pictureFolder) + u'/' + sha256;
}

bool keep(const QString& path, FileContent& kept, QString& problem)
{
    // Cleared first so that a missing file answers with an empty content.
    kept = {};
    QFile file(path);
    // No file (or a folder, which no write replaces anyway): nothing to keep.
    if (!QFileInfo(path).isFile())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("'%1' 파일을 읽을 수 없습니다.").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A short read counts as failure, so a version is never kept from part of a file.
    if (bytes.size() != file.size()) {
        problem = QStringLiteral("'%1' 파일을 읽을 수 없습니다.").arg(path);
        return false;
    }
    kept.sha256 = sha256Of(bytes);
    kept.size = bytes.size();
    kept.written = QFileInfo(path).lastModified().toUTC();

    // The versions folder is the one beside the file, so each picture folder keeps its own
    // versions.
    const QString folder = folderOf(path);
    const QString target = versionPath(folder, kept.sha256);
    // A file already under this hash name with the same size is taken to hold these bytes, and
    // nothing is written.
    if (QFileInfo(target).size() == kept.size)
        return true; // the same bytes were kept before
    if (!makeFolder(versionsFolder(folder), problem))
        return false;
    // A random base-36 number names the temporary file, and the ".part-" prefix keeps it apart
    // from the hash names.
    const QByteArray temporary = QFile::encodeName(
        versionsFolder(folder) + QStringLiteral("/.part-%1").arg(QRandomGenerator::global()->generate64(), 0, 36));
    // O_EXCL with O_NOFOLLOW never reuses or follows an existing name, and mode 0440 leaves the
    // version read-only once it is written.
    const int handle = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0440);
    if (handle < 0) {
        problem = QStringLiteral("'%1' 폴더에 쓸 수 없습니다 (%2).").arg(versionsFolder(folder), reason(errno));
        return false;
    }
    const bool whole = writeAll(handle, bytes) && ::fsync(handle) == 0;
    // errno is saved before close, which may change it, so the message names the write's own
    // error.
    const int writeError = errno;
    ::close(handle);
    // Only whole, synced bytes get the hash name; on any failure the temporary file is removed and
    // the file at `path` is left as it was.
    if (!whole || !claim(temporary, QFile::encodeName(target))) {
        const int error = whole ? errno : writeError;
        ::unlink(temporary.constData());
        problem = QStringLiteral("'%1' 폴더에 쓸 수 없습니다 (%2).").arg(versionsFolder(folder), reason(error));
        return false;
    }
    // Synced after the name is given, so the version's name is on disk before keep() reports
    // success.
    syncFolder(versionsFolder(folder));
    return true;
}

bool recycle(const QString& path, QString& recycledPath, QString& problem)
{
    const QString folder = folderOf(path);
    if (!makeFolder(recycleFolder(folder), problem))
        return false;
    // The name tells, without the register, when and by whom the file was recycled and what
    // it was called, so a start after a crash can give back a file whose delete never
    // committed.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(kStampFormat) + u'.' + processOwnerTag();
    const QString name = QFileInfo(path).fileName();
    // Up to 100 names are tried: attempt 0 has no suffix, attempt 3 adds "+3" after the owner tag,
    // and only a name that is already taken moves on to the next attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        recycledPath = recycleFolder(folder) + u'/' + stamp + (attempt ? QStringLiteral("+%1").arg(attempt) : QString())
                       + u'-' + name;
        if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                        QFile::encodeName(recycledPath).constData(), RENAME_NOREPLACE)
            == 0) {
            // Both folders are synced because the rename changed the entries of each.
            syncFolder(recycleFolder(folder));
            syncFolder(folder);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // After 100 taken names errno is still EEXIST, so the message gives that reason.
    problem = QStringLiteral("'%1' 파일을 휴지통 폴더로 옮길 수 없습니다 (%2).").arg(path, reason(errno));
    recycledPath.clear();
    return false;
}

std::optional<RecycledName> parseRecycledName(const QString& fileName)
{
    // Captures the stamp, the owner tag and the former name; the optional "+n" between the tag and
    // the dash is the suffix recycle() adds when a name is taken.
    static const QRegularExpression named(QStringLiteral(
        "^([0-9]{8}T[0-9]{9})\\.([A-Za-z0-9_-]+\\.[0-9]{1,10})(?:\\+[0-9]+)?-(.+)$"));
    const QRegularExpressionMatch match = named.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<ProcessOwner> owner = parseProcessOwnerTag(match.captured(2));
    QDateTime at = QDateTime::fromString(match.captured(1), kStampFormat);
    // Both the owner tag and the time must parse, or the name is treated as not made by recycle().
    if (!owner || !at.isValid())
        return std::nullopt;
    // fromString reads the stamp as local time, but recycle() wrote it in UTC, so the time spec is
    // set to UTC with the same fields.
    at.setTimeSpec(Qt::UTC);
    return RecycledName{match.captured(3), at, *owner};
}

bool putBack(const QString& recycledPath, const QString& path)
{
    // Never replaces a file that has since taken the name; the answer is then false and the file
    // stays in the recycle folder.
    return ::renameat2(AT_FDCWD, QFile::encodeName(recycledPath).constData(), AT_FDCWD,
                       QFile::encodeName(path).constData(), RENAME_NOREPLACE)
           == 0;
}

} // namespace ortivue::PictureVersions
