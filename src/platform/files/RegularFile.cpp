/*
 * Reads a whole file only after the opened descriptor proves to be a regular file within the size
 * limit. Faults come back as Korean text, with bytes left empty.
 */
#include "platform/files/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

QString readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, LastLink link)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == LastLink::Refused ? O_NOFOLLOW : 0);
    const int handle = ::open(QFile::encodeName(path).constData(), flags);
    if (handle < 0) {
        if (errno == ELOOP)
            return QStringLiteral("심볼릭 링크는 읽지 않습니다");
        if (errno == ENOENT)
            return QStringLiteral("파일이 없습니다");
        return QStringLiteral("파일을 열 수 없습니다 (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    QString fault;
    // fstat works on the open handle, not the path, so the file that is checked is the file that
    // is read.
    if (::fstat(handle, &info) != 0)
        fault = QStringLiteral("파일을 열 수 없습니다 (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!S_ISREG(info.st_mode))
        fault = QStringLiteral("일반 파일이 아닙니다");
    else if (info.st_size > maxBytes)
        fault = QStringLiteral("파일이 너무 큽니다 (%1 바이트, 한도 %2 바이트)").arg(info.st_size).arg(maxBytes);
    if (fault.isEmpty()) {
        // The buffer is sized from st_size. Bytes appended meanwhile are not read, and a file that
        // shrank ends short and is refused.
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(handle, bytes.data() + done, size_t(bytes.size() - done));
            // A read interrupted by a signal is retried; end of file or another error leaves the
            // count short.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        if (done != bytes.size()) {
            bytes.clear();
            fault = QStringLiteral("파일을 끝까지 읽을 수 없습니다");
        }
    }
    ::close(handle);
    return fault;
}

} // namespace ortivue
