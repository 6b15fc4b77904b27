#include "history/FileContent.h"

#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

namespace {

// libcrypto's SHA-256 uses the processor's SHA and vector instructions: hashing every filed
// picture then costs about what reading it does.
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

QString hexOf(const unsigned char* digest, unsigned int length)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

// The digest's implementation is looked up once, not for every file: each look-up takes a
// lock that all the hashing threads share.
const EVP_MD* sha256Digest()
{
    static EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return digest ? digest : EVP_sha256();
}

} // namespace

FileContent contentOfFile(const QString& path)
{
    return contentOfFileIn(AT_FDCWD, path);
}

FileContent contentOfFileIn(int directory, const QString& name)
{
    FileContent content;
    const int handle = ::openat(directory, QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return content;
    struct stat status {};
    static thread_local DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    bool ok = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && context &&
              EVP_DigestInit_ex(context.get(), sha256Digest(), nullptr) == 1;
    static thread_local QByteArray block(1 << 20, Qt::Uninitialized);
    // The bytes the file held when it was looked at: reading stops at that size, which
    // spares a read that only finds the end.
    qint64 left = status.st_size;
    while (ok && left > 0) {
        const ssize_t got = ::read(handle, block.data(), size_t(qMin<qint64>(block.size(), left)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = false; // shorter than it said: changing under us
            break;
        }
        left -= got;
        ok = EVP_DigestUpdate(context.get(), block.constData(), size_t(got)) == 1;
    }
    ::close(handle);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return content;
    content.sha256 = hexOf(digest, length);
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
    bool same = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == bytes.size();
    static thread_local QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 at = 0;
    while (same && at < bytes.size()) {
        const ssize_t got = ::read(handle, block.data(), size_t(qMin<qint64>(block.size(), bytes.size() - at)));
        if (got < 0 && errno == EINTR)
            continue;
        same = got > 0 && std::memcmp(block.constData(), bytes.constData() + at, size_t(got)) == 0;
        at += got;
    }
    ::close(handle);
    if (!same)
        return content;
    content.size = status.st_size;
    content.written = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    const bool asRecorded = recorded.exists() && recorded.size == content.size && recorded.written == content.written;
    content.sha256 = asRecorded ? recorded.sha256 : sha256Of(bytes);
    return content;
}

QString sha256Of(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, sha256Digest(), nullptr) != 1)
        return {};
    return hexOf(digest, length);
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
