#include "platform/picture/PictureFile.h"

#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/BmpDecoder.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureSizeCheck.h"

#include <QBuffer>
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

int readPngThroughQt(QByteArray& bytes, qint64 memoryLimit, QImage& image)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(int(std::max<qint64>(1, memoryLimit >> 20)));
    if (!reader.read(&image)) {
        image = QImage();
        return reader.error() == QImageReader::UnsupportedFormatError ? PictureError::InvalidFileFormat
                                                                      : PictureError::ErrorReadingFile;
    }
    image = toWorkingFormat(image);
    return image.isNull() ? PictureError::NotEnoughMemory : PictureError::None;
}

// Reads a whole picture file. No valid file of a picture within the limit comes near
// twice the limit, so a larger one is refused unread.
int readWholeFile(QFile& file, qint64 memoryLimit, QByteArray& bytes)
{
    if (file.size() > 2 * memoryLimit)
        return PictureError::NotEnoughMemory;
    bytes = file.readAll();
    return bytes.size() == file.size() ? PictureError::None : PictureError::ErrorReadingFile;
}

// Decodes the file's bytes once at the view's scale: libjpeg reads every coefficient even
// for a scaled decode, so a damaged or truncated stream is found now, not when the
// picture is first drawn on or filed.
int loadJpeg(QByteArray bytes, const ViewSizeForPicture& viewSizeFor, qint64 memoryLimit, Picture& out)
{
    QSize size;
    bool grey = false;
    int result = readJpegHeader(bytes, memoryLimit, size, grey);
    if (result != PictureError::None)
        return result;
    QImage view;
    result = decodeJpeg(bytes, view, jpegEighthsFor(size, viewSizeFor(size)), true);
    if (result != PictureError::None)
        return result;
    out = Picture::fromJpeg(std::move(bytes), size, grey, std::move(view));
    return out.holdsPicture() ? PictureError::None : PictureError::InvalidWidthHeight;
}

} // namespace

int loadPictureFileWithLimit(const QString& path, Picture& out, qint64 memoryLimit)
{
    return loadPictureForView(path, out, QSize(1, 1), memoryLimit);
}

int loadPictureFileWithReason(const QString& path, Picture& out, QString& problem)
{
    return loadPictureForViewWithReason(path, out, QSize(1, 1), problem);
}

int loadPictureForView(const QString& path, Picture& out, QSize viewSize, qint64 memoryLimit)
{
    QString problem;
    return loadPictureForViewWithReason(path, out, viewSize, problem, memoryLimit);
}

int loadPictureForViewWithReason(const QString& path, Picture& out, QSize viewSize, QString& problem,
                                 qint64 memoryLimit)
{
    return loadPictureForViewWithReason(
        path, out, [viewSize](QSize) { return viewSize; }, problem, memoryLimit);
}

int loadPictureForViewWithReason(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor,
                                 QString& problem, qint64 memoryLimit)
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
    const FileKind kind = kindFromContent(head);
    if (kind == FileKind::Unknown)
        return PictureError::InvalidFileFormat;
    const FileKind promised = kindFromSuffix(path);
    if (promised != FileKind::Unknown && promised != kind)
        return PictureError::InvalidFileFormat;

    QImage image;
    int bitsPerPixel = 0;
    file.seek(0);
    QByteArray bytes;
    int result = readWholeFile(file, memoryLimit, bytes);
    if (result != PictureError::None)
        return result;
    switch (kind) {
    case FileKind::Jpeg:
        return loadJpeg(std::move(bytes), viewSizeFor, memoryLimit, out);
    case FileKind::Bmp:
        result = decodeBmp(bytes, memoryLimit, image, bitsPerPixel);
        break;
    case FileKind::Png:
        result = precheckPng(bytes, memoryLimit);
        if (result == PictureError::None) {
            bitsPerPixel = pngBitsPerPixel(bytes);
            result = readPngThroughQt(bytes, memoryLimit, image);
        }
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

int loadPictureFile(const QString& path, Picture& out)
{
    return loadPictureFileWithLimit(path, out, kDefaultPictureMemoryLimit);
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

int savePictureKeepingBytes(const Picture& picture, const QString& path, int qualityFactor)
{
    const QByteArray bytes = picture.fileBytes();
    if (bytes.isEmpty())
        return savePictureJpeg(picture, path, qualityFactor);
    if (path.isEmpty())
        return PictureError::InvalidFilename;
    const QFileInfo target(path);
    if (target.isDir() || (target.exists() && !target.isWritable()))
        return PictureError::NotAbleToOpenFile;
    PendingFile file(target.absoluteFilePath());
    if (!file.stream())
        return PictureError::NotAbleToOpenFile;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.stream()) != size_t(bytes.size()))
        return PictureError::ErrorWritingFile;
    return file.commit() ? PictureError::None : PictureError::ErrorWritingFile;
}

} // namespace ortivue
