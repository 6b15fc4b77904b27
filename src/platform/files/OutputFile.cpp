/*
 * Writes a file through a hidden pending file beside the target, which is renamed over the target
 * only once it is flushed, synced and closed. The target is checked with refuseUnsafeOutput when
 * the pending file is made and again just before the rename, and after the rename the folder is
 * synced. The destructor removes the pending file unless commit() renamed it. makePatientFolder
 * builds missing folders one component at a time.
 */
#include "platform/files/OutputFile.h"
#include "platform/files/ProcessOwnedName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString refuseUnsafeOutput(const QString& path)
{
    struct stat info {};
    // lstat sees a symbolic link as itself, so the link is refused rather than judged by its
    // target.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {}; // nothing there yet (a missing folder is found when the file is made)
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 은(는) 심볼릭 링크입니다. 링크가 가리키는 파일에는 쓰지 않습니다.").arg(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("%1 은(는) 폴더입니다. 파일로 바꾸지 않습니다.").arg(path);
    return QStringLiteral("%1 은(는) 일반 파일이 아닙니다 (FIFO, 장치 파일 같은 특수 파일). 그 자리에는 쓰지 않습니다.")
        .arg(path);
}

QString makePatientFolder(const QString& path)
{
    // The path is made absolute and cleaned before splitting: 'a/../b' under /home/u becomes
    // /home/u/b, and mkdir is then tried on /home, /home/u and /home/u/b in turn.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (const QString& part : parts) {
        folder += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), kPatientFolderMode) == 0)
            continue;
        struct stat info {};
        // EEXIST passes only when stat, which follows links, finds a folder there; a folder that
        // already exists keeps its own rights.
        if (errno != EEXIST || ::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return QStringLiteral("폴더를 만들 수 없습니다: %1").arg(folder);
    }
    return {};
}

OutputFile::OutputFile(const QString& target)
{
    const QFileInfo info(target);
    target_ = QFile::encodeName(info.absoluteFilePath());
    if (error_ = refuseUnsafeOutput(target); !error_.isEmpty())
        return;
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The name carries host and process: a workstation starting beside this one on a
    // shared folder must know the file is still being written.
    const QByteArray owner = QFile::encodeName(processOwnerTag());
    // Only a name clash (EEXIST) tries another random name, at most 16 times; any other failure
    // stops at once.
    for (int attempt = 0; attempt < 16 && descriptor_ < 0; ++attempt) {
        name_ = folder + "/." + QFile::encodeName(info.fileName()) + '.' + owner + '.' +
                QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        descriptor_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPatientFileMode);
        if (descriptor_ < 0 && errno != EEXIST)
            break;
    }
    if (descriptor_ < 0) {
        error_ = QStringLiteral("파일을 만들 수 없습니다: %1 (%2)").arg(target, systemError());
        return;
    }
    struct stat old {};
    // Only a regular target lends its permission bits; with no target, the new file stays at
    // kPatientFileMode less the umask.
    if (::lstat(target_.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(descriptor_, old.st_mode & 07777); // a replaced file keeps its rights
    // fclose on the stream also closes the descriptor; descriptor_ is kept for fsync and as the
    // destructor's sign that a pending file exists.
    stream_ = ::fdopen(descriptor_, "wb");
    if (!stream_) {
        error_ = QStringLiteral("파일을 만들 수 없습니다: %1 (%2)").arg(target, systemError());
        ::close(descriptor_);
        ::unlink(name_.constData());
        descriptor_ = -1;
    }
}

OutputFile::~OutputFile()
{
    if (stream_)
        std::fclose(stream_);
    if (!committed_ && descriptor_ >= 0)
        ::unlink(name_.constData());
}

QString OutputFile::pendingPath() const
{
    return QFile::decodeName(name_);
}

bool OutputFile::commit()
{
    if (!stream_)
        return false;
    // The data reaches the disk before the rename makes it visible under the target's name.
    const bool written = std::fflush(stream_) == 0 && ::fsync(descriptor_) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    const QString target = QFile::decodeName(target_);
    if (!written || !closed) {
        error_ = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(target, systemError());
        return false;
    }
    // Something may have been put in the target's place while the file was written.
    if (error_ = refuseUnsafeOutput(target); !error_.isEmpty())
        return false;
    if (::rename(name_.constData(), target_.constData()) != 0) {
        error_ = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(target, systemError());
        return false;
    }
    // From here on the pending name is the target's, so the destructor must not unlink it.
    committed_ = true;
    syncFolder();
    return true;
}

// Makes the rename itself durable; a failure here leaves a complete file either way.
void OutputFile::syncFolder() const
{
    const int slash = target_.lastIndexOf('/');
    // /data/p/x.png gives /data/p, /x.png gives /, and a name without a slash gives '.'.
    const QByteArray folder = slash > 0 ? target_.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace ortivue
