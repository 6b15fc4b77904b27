#include "platform/picture/PictureFile.h"

#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/JpegCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue {

namespace {

enum class FileKind { Unknown, Jpeg, Bmp, Png, Dicom };

FileKind kindFromContent(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return FileKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return FileKind::Png;
    if (head.startsWith("BM"))
        return FileKind::Bmp;
    if (looksLikeDicomFile(head))
        return FileKind::Dicom;
    return FileKind::Unknown;
}

FileKind kindFromSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif")
        return FileKind::Jpeg;
    if (suffix == u"bmp" || suffix == u"dib")
        return FileKind::Bmp;
    if (suffix == u"png")
        return FileKind::Png;
    if (suffix == u"dcm" || suffix == u"dicom")
        return FileKind::Dicom;
    return FileKind::Unknown;
}

quint32 littleEndian(const QByteArray& bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// Qt's BMP reader keeps the rows it got when the file ends early and reports success,
// so the header's promise is checked against the file's length first. Returns 0 or an
// error number, and the file's bits per pixel.
int checkBmpHeader(const QByteArray& head, qint64 fileSize, int& bitsPerPixel)
{
    constexpr int kCoreHeaderEnd = 14 + 12;
    if (head.size() < kCoreHeaderEnd)
        return PictureError::ErrorReadingFile;
    const quint32 dataOffset = littleEndian(head, 10, 4);
    const quint32 infoSize = littleEndian(head, 14, 4);
    qint64 width;
    qint64 height;
    quint32 compression = 0;
    if (infoSize == 12) { // OS/2 core header
        width = qint16(littleEndian(head, 18, 2));
        height = qint16(littleEndian(head, 20, 2));
        bitsPerPixel = int(littleEndian(head, 24, 2));
    } else if (infoSize >= 40) {
        if (head.size() < 14 + 40)
            return PictureError::ErrorReadingFile;
        width = qint32(littleEndian(head, 18, 4));
        height = qint32(littleEndian(head, 22, 4));
        bitsPerPixel = int(littleEndian(head, 28, 2));
        compression = littleEndian(head, 30, 4);
    } else {
        return PictureError::InvalidFileFormat;
    }
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return PictureError::InvalidWidthHeight;
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return PictureError::SubTypeNotSupported;
    }
    constexpr quint32 kUncompressed = 0;
    constexpr quint32 kBitFields = 3;
    if (compression == kUncompressed || compression == kBitFields) {
        const qint64 rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
        if (qint64(dataOffset) + rowBytes * height > fileSize)
            return PictureError::ErrorReadingFile;
    } else if (dataOffset >= fileSize) {
        return PictureError::ErrorReadingFile;
    }
    return PictureError::None;
}

int pngBitsPerPixel(const QByteArray& head)
{
    constexpr int kIhdrEnd = 8 + 8 + 13;
    if (head.size() < kIhdrEnd || head.mid(12, 4) != "IHDR")
        return 0;
    const int bitDepth = quint8(head.at(24));
    switch (quint8(head.at(25))) {
    case 0: return bitDepth;     // grey
    case 2: return bitDepth * 3; // RGB
    case 3: return bitDepth;     // palette
    case 4: return bitDepth * 2; // grey and alpha
    case 6: return bitDepth * 4; // RGBA
    default: return 0;
    }
}

// Every picture held in memory is 8-bit grey or 24-bit colour, so effects and the codec
// need only those two layouts.
QImage toWorkingFormat(const QImage& image)
{
    const bool paletteOrGrey = image.format() == QImage::Format_Indexed8
                               || image.format() == QImage::Format_Mono
                               || image.format() == QImage::Format_MonoLSB
                               || image.format() == QImage::Format_Grayscale8
                               || image.format() == QImage::Format_Grayscale16;
    if (paletteOrGrey && image.isGrayscale())
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    // Transparent parts show the white of a page, not whatever colour they happen to hold.
    QImage flat(image.size(), QImage::Format_RGB888);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

int readThroughQt(const QString& path, const char* format, QImage& image)
{
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(1024); // megabytes; a 12000 x 9000 scan needs about 430
    if (!reader.read(&image)) {
        image = QImage();
        switch (reader.error()) {
        case QImageReader::FileNotFoundError:
            return PictureError::FileNotFound;
        case QImageReader::UnsupportedFormatError:
            return PictureError::InvalidFileFormat;
        default:
            return PictureError::ErrorReadingFile;
        }
    }
    image = toWorkingFormat(image);
    return image.isNull() ? PictureError::NotEnoughMemory : PictureError::None;
}

// Reads the file's bytes and decodes them once at the view's scale: libjpeg reads every
// coefficient even for a scaled decode, so a damaged or truncated stream is found now,
// not when the picture is first drawn on or filed.
int loadJpeg(const QString& path, QSize viewSize, Picture& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureError::NotAbleToOpenFile;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return PictureError::ErrorReadingFile;
    QSize size;
    bool grey = false;
    int result = readJpegHeader(bytes, size, grey);
    if (result != PictureError::None)
        return result;
    QImage view;
    result = decodeJpeg(bytes, view, jpegEighthsFor(size, viewSize), true);
    if (result != PictureError::None)
        return result;
    out = Picture::fromJpeg(std::move(bytes), size, grey, std::move(view));
    return out.holdsPicture() ? PictureError::None : PictureError::InvalidWidthHeight;
}

} // namespace

int loadPictureFile(const QString& path, Picture& out)
{
    return loadPictureForView(path, out, QSize(1, 1));
}

int loadPictureFileWithReason(const QString& path, Picture& out, QString& problem)
{
    return loadPictureForViewWithReason(path, out, QSize(1, 1), problem);
}

int loadPictureForView(const QString& path, Picture& out, QSize viewSize)
{
    QString problem;
    return loadPictureForViewWithReason(path, out, viewSize, problem);
}

int loadPictureForViewWithReason(const QString& path, Picture& out, QSize viewSize, QString& problem)
{
    problem.clear();
    out.clear();
    if (path.isEmpty())
        return PictureError::InvalidFilename;
    const QFileInfo info(path);
    if (!info.exists())
        return PictureError::FileNotFound;
    if (info.isDir())
        return PictureError::NotAbleToOpenFile;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureError::NotAbleToOpenFile;
    const QByteArray head = file.read(132);
    const qint64 fileSize = file.size();
    file.close();

    const FileKind kind = kindFromContent(head);
    if (kind == FileKind::Unknown)
        return PictureError::InvalidFileFormat;
    const FileKind promised = kindFromSuffix(path);
    if (promised != FileKind::Unknown && promised != kind)
        return PictureError::InvalidFileFormat;

    QImage image;
    int bitsPerPixel = 0;
    int result = PictureError::None;
    switch (kind) {
    case FileKind::Jpeg:
        return loadJpeg(path, viewSize, out);
    case FileKind::Bmp:
        result = checkBmpHeader(head, fileSize, bitsPerPixel);
        if (result == PictureError::None)
            result = readThroughQt(path, "bmp", image);
        break;
    case FileKind::Png:
        bitsPerPixel = pngBitsPerPixel(head);
        result = readThroughQt(path, "png", image);
        break;
    case FileKind::Dicom: {
        DicomPatient patient;
        if (!readDicomPicture(path, image, patient, problem))
            result = PictureError::InvalidFileFormat;
        bitsPerPixel = image.depth() == 8 ? 8 : 24;
        break;
    }
    case FileKind::Unknown:
        break;
    }
    if (result != PictureError::None)
        return result;

    out = Picture(std::move(image));
    if (bitsPerPixel > 0)
        out.setBitsPerPixel(bitsPerPixel);
    return PictureError::None;
}

int jpegQualityFromFactor(int factor)
{
    // Two straight pieces joined at factor 20, which the picture report prints with:
    //   factor   2 .. 20  ->  quality 100 .. 85  (fine steps where pictures are filed)
    //   factor  20 .. 255 ->  quality  85 .. 5   (coarse steps towards smallest files)
    // Integer rounding keeps the mapping stepwise but never rising with the factor.
    const int f = std::clamp(factor, 2, 255);
    if (f <= 20)
        return 100 - ((f - 2) * 15 + 9) / 18;
    return 85 - ((f - 20) * 80 + 117) / 235;
}

namespace {

// A file created next to the target that disappears unless it is renamed over it.
class PendingFile {
public:
    explicit PendingFile(const QString& target) : target_(QFile::encodeName(target))
    {
        const QFileInfo info(target);
        const QByteArray folder = QFile::encodeName(info.absolutePath());
        for (int attempt = 0; attempt < 16 && descriptor_ < 0; ++attempt) {
            name_ = folder + "/." + QFile::encodeName(info.fileName()) + '.'
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
            descriptor_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor_ < 0 && errno != EEXIST)
                break;
        }
        if (descriptor_ < 0)
            return;
        struct stat old {};
        if (::stat(target_.constData(), &old) == 0)
            ::fchmod(descriptor_, old.st_mode & 07777); // a replaced picture keeps its rights
        stream_ = ::fdopen(descriptor_, "wb");
        if (!stream_) {
            ::close(descriptor_);
            ::unlink(name_.constData());
            descriptor_ = -1;
        }
    }
    ~PendingFile()
    {
        if (stream_)
            std::fclose(stream_);
        if (!committed_ && descriptor_ >= 0)
            ::unlink(name_.constData());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* stream() const { return stream_; }

    // Flushes, syncs and renames over the target; false leaves the target as it was.
    bool commit()
    {
        const bool written = std::fflush(stream_) == 0 && ::fsync(descriptor_) == 0;
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!written || !closed || ::rename(name_.constData(), target_.constData()) != 0)
            return false;
        committed_ = true;
        syncFolder();
        return true;
    }

private:
    // Makes the rename itself durable; a failure here leaves a complete file either way.
    void syncFolder() const
    {
        const int slash = target_.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? target_.left(slash) : QByteArray(slash == 0 ? "/" : ".");
        const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle >= 0) {
            ::fsync(handle);
            ::close(handle);
        }
    }

    QByteArray target_;
    QByteArray name_;
    int descriptor_ = -1;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};

} // namespace

int savePictureJpeg(const Picture& picture, const QString& path, int qualityFactor)
{
    if (!picture.holdsPicture())
        return PictureError::InvalidBitmapHandle;
    if (path.isEmpty())
        return PictureError::InvalidFilename;
    const QFileInfo target(path);
    // A folder, or a picture someone made read-only, is not replaced: writing the file in
    // place would be refused too, and the rename must not get round that.
    if (target.isDir() || (target.exists() && !target.isWritable()))
        return PictureError::NotAbleToOpenFile;

    PendingFile file(target.absoluteFilePath());
    if (!file.stream())
        return PictureError::NotAbleToOpenFile;
    const int result = encodeJpeg(picture.fullPixels(), file.stream(), jpegQualityFromFactor(qualityFactor));
    if (result != PictureError::None)
        return result;
    return file.commit() ? PictureError::None : PictureError::ErrorWritingFile;
}

} // namespace ortivue
