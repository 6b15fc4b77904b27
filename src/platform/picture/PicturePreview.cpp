#include "platform/picture/PicturePreview.h"

#include "platform/files/OutputFile.h"
#include "platform/ondemand/Sha256.h"
#include "platform/picture/JpegCodec.h"

#include <QFile>
#include <QFileInfo>


#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

namespace {

constexpr char kMark[] = "ortivue-preview 1";
// A preview of 512 pixels is some tens of kilobytes; anything far larger is not ours.
constexpr qint64 kLargestPreviewFile = 2 * 1024 * 1024;
// Good enough for a holder of the preview's size; smaller files read faster.
constexpr int kPreviewQuality = 85;

PictureFileStamp stampOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return {};
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// What a preview says about the file it was made from.
struct PreviewTag {
    PictureFileStamp stamp;
    QSize pictureSize;
    QByteArray sha256;
};

QByteArray tagText(const PreviewTag& tag)
{
    return QByteArray(kMark) + ' ' + QByteArray::number(tag.stamp.size) + ' ' + QByteArray::number(tag.stamp.writtenNs)
           + ' ' + QByteArray::number(tag.pictureSize.width()) + 'x' + QByteArray::number(tag.pictureSize.height())
           + ' ' + tag.sha256;
}

bool parseTag(const QByteArray& bytes, PreviewTag& tag)
{
    // The comment segment sits right after the start-of-image marker, where we put it.
    if (bytes.size() < 6 || !bytes.startsWith("\xFF\xD8\xFF\xFE"))
        return false;
    const int length = (quint8(bytes[4]) << 8) | quint8(bytes[5]);
    if (length < 2 || 4 + length > bytes.size())
        return false;
    const QList<QByteArray> words = bytes.mid(6, length - 2).split(' ');
    if (words.size() != 6 || words[0] + ' ' + words[1] != kMark)
        return false;
    const QList<QByteArray> size = words[4].split('x');
    bool ok[4] = {};
    tag.stamp = {words[2].toLongLong(&ok[0]), words[3].toLongLong(&ok[1])};
    if (size.size() != 2)
        return false;
    tag.pictureSize = {size[0].toInt(&ok[2]), size[1].toInt(&ok[3])};
    tag.sha256 = words[5];
    return ok[0] && ok[1] && ok[2] && ok[3] && tag.sha256.size() == 64;
}

// The file's SHA-256 as lower-case hex, read through once; empty when it cannot be read or
// no longer has `stamp` afterwards.
QByteArray sha256OfFile(const QString& path, const PictureFileStamp& stamp)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return {};
    Sha256 hash;
    bool ok = stampOfOpenFile(handle) == stamp;
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (ok) {
        const ssize_t got = ::read(handle, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        hash.add(block.constData(), got);
    }
    ok = ok && stampOfOpenFile(handle) == stamp;
    ::close(handle);
    return ok ? hash.hex() : QByteArray();
}

// The preview's pixels from what the picture holds: its view when that is nearly the
// preview's size (often the very decode a slot shows), else a DCT-scaled decode of its
// bytes that the picture does not keep (a slot holds no more than it shows), else its
// pixels.
QImage previewPixels(const Picture& picture)
{
    const QSize full = picture.size();
    const double scale = kPreviewLongSide * 7.0 / 8.0 / std::max(full.width(), full.height());
    const QSize nearly(int(std::ceil(full.width() * scale)), int(std::ceil(full.height() * scale)));
    bool sharp = false;
    QImage pixels = picture.readyViewImage(nearly, sharp);
    if (!sharp) {
        const QByteArray bytes = picture.fileBytes();
        if (bytes.isEmpty())
            pixels = picture.viewImage(nearly);
        else if (decodeJpeg(bytes, pixels, jpegEighthsFor(full, nearly), true) != 0)
            return {};
    }
    if (pixels.width() > kPreviewLongSide || pixels.height() > kPreviewLongSide)
        pixels = pixels.scaled(kPreviewLongSide, kPreviewLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (pixels.format() != QImage::Format_Grayscale8 && pixels.format() != QImage::Format_RGB888)
        pixels = pixels.convertToFormat(pixels.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return pixels;
}

// The JPEG stream of `pixels` with `tag` as its first segment.
QByteArray encodeTagged(const QImage& pixels, const PreviewTag& tag)
{
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* memory = ::open_memstream(&buffer, &length);
    if (!memory)
        return {};
    const int result = encodeJpeg(pixels, memory, kPreviewQuality);
    std::fclose(memory);
    QByteArray stream(buffer, qsizetype(length));
    std::free(buffer);
    if (result != 0 || !stream.startsWith("\xFF\xD8"))
        return {};
    const QByteArray text = tagText(tag);
    const int segment = int(text.size()) + 2;
    QByteArray tagged("\xFF\xD8\xFF\xFE", 4);
    tagged += char(segment >> 8);
    tagged += char(segment & 0xFF);
    tagged += text;
    tagged += stream.mid(2);
    return tagged;
}

bool folderWritable(const QString& folder)
{
    if (!makePatientFolder(folder).isEmpty())
        return false;
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

PictureFileStamp stampOfFile(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stampOf(status);
}

PictureFileStamp stampOfOpenFile(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return {};
    return stampOf(status);
}

QString previewFolderOf(const QString& picturePath)
{
    return QFileInfo(picturePath).absolutePath() + QStringLiteral("/.previews");
}

QString previewPathOf(const QString& picturePath)
{
    return previewFolderOf(picturePath) + u'/' + QFileInfo(picturePath).fileName();
}

bool wantsPreview(QSize pictureSize)
{
    return std::max(pictureSize.width(), pictureSize.height()) > 2 * kPreviewLongSide;
}

bool previewCovers(QSize previewSize, QSize target)
{
    return !previewSize.isEmpty() && previewSize.width() >= target.width() && previewSize.height() >= target.height();
}

QImage readPreview(const QString& picturePath, const PictureFileStamp& stamp, QSize pictureSize, QSize target,
                   QByteArray* storedJpeg)
{
    if (!stamp.isValid())
        return {};
    QFile file(previewPathOf(picturePath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestPreviewFile)
        return {};
    const QByteArray bytes = file.readAll();
    PreviewTag tag;
    if (!parseTag(bytes, tag) || tag.stamp != stamp || tag.pictureSize != pictureSize)
        return {};
    QSize previewSize;
    bool grey = false;
    if (readJpegHeader(bytes, qint64(kLargestPreviewFile) * 4, previewSize, grey) != 0
        || previewSize.width() > kPreviewLongSide || previewSize.height() > kPreviewLongSide)
        return {};
    // A preview has the picture's shape, to a pixel of rounding.
    const qint64 skew = qint64(previewSize.width()) * pictureSize.height() - qint64(previewSize.height()) * pictureSize.width();
    if (std::llabs(skew) > std::max(pictureSize.width(), pictureSize.height()))
        return {};
    QImage pixels;
    if (decodeJpeg(bytes, pixels, target.isEmpty() ? 8 : jpegEighthsFor(previewSize, target), true) != 0)
        return {};
    if (storedJpeg)
        *storedJpeg = bytes;
    return pixels;
}

StoredPreview readStoredPreview(QFile& file, const QString& picturePath, qint64 memoryLimit,
                                const std::function<QSize(QSize)>& holderFor, bool toHolder)
{
    // Headers (with their thumbnails and camera notes) fit well within the whole read; most
    // fit within the first part, and a list reads no more of a file whose header does (a
    // read of the whole size costs a fresh mapping of memory each time).
    constexpr qint64 kFirstHeaderBytes = 64 * 1024;
    constexpr qint64 kHeaderBytes = 256 * 1024;
    StoredPreview stored;
    stored.stamp = stampOfOpenFile(file.handle());
    QSize size;
    QByteArray head = file.read(kFirstHeaderBytes);
    int read = readJpegHeader(head, memoryLimit, size, stored.grey, file.size());
    if (read != 0 && head.size() == kFirstHeaderBytes) {
        head += file.read(kHeaderBytes - kFirstHeaderBytes);
        read = readJpegHeader(head, memoryLimit, size, stored.grey, file.size());
    }
    if (read != 0)
        return stored;
    stored.pictureSize = size;
    if (!wantsPreview(size))
        return stored;
    const QSize holder = holderFor(size);
    if (!previewCovers(QSize(kPreviewLongSide, kPreviewLongSide), holder))
        return stored;
    stored.holder = holder;
    stored.pixels =
        readPreview(picturePath, stored.stamp, size, toHolder ? holder : QSize(), toHolder ? &stored.jpeg : nullptr);
    return stored;
}

PreviewWrite writePreview(const QString& picturePath, const PictureFileStamp& stamp, const Picture& picture,
                          const QByteArray& sha256)
{
    if (!picture.holdsPicture() || !wantsPreview(picture.size()) || !stamp.isValid())
        return PreviewWrite::Skipped;
    // A folder that cannot take previews is found before any hashing or encoding, so a
    // list on a read-only share costs no more than it did without previews.
    if (!folderWritable(previewFolderOf(picturePath)))
        return PreviewWrite::FolderUnwritable;
    PreviewTag tag{stamp, picture.size(), sha256.size() == 64 ? sha256 : sha256OfFile(picturePath, stamp)};
    if (tag.sha256.isEmpty())
        return PreviewWrite::Skipped;
    const QImage pixels = previewPixels(picture);
    const QByteArray bytes = pixels.isNull() ? QByteArray() : encodeTagged(pixels, tag);
    if (bytes.isEmpty())
        return PreviewWrite::Skipped;
    OutputFile file(previewPathOf(picturePath));
    if (!file.stream())
        return PreviewWrite::FolderUnwritable;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.stream()) != size_t(bytes.size()))
        return PreviewWrite::FolderUnwritable;
    // The picture may have been replaced while its preview was made.
    if (stampOfFile(picturePath) != stamp)
        return PreviewWrite::Skipped;
    return file.commit() ? PreviewWrite::Written : PreviewWrite::FolderUnwritable;
}

} // namespace ortivue
