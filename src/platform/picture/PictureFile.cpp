#include "platform/picture/PictureFile.h"

#include "platform/dicom/DicomPictureReader.h"
#include "platform/files/OutputFile.h"
#include "platform/picture/BmpDecoder.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PictureSizeCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <new>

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

// A list's JPEG whose holder its stored preview shows sharply: only the file's header and
// the preview are read now; the picture reads the file's bytes when something needs more.
// False: no such preview, and the file is read and decoded as any other.
bool loadJpegFromPreview(QFile& file, const QString& path, const ViewSizeForPicture& viewSizeFor, qint64 memoryLimit,
                         PreviewDecode decode, Picture& out, ListLoadNote& note)
{
    StoredPreview stored =
        readStoredPreview(file, path, memoryLimit, viewSizeFor, decode == PreviewDecode::ToHolder);
    note.stamp = stored.stamp;
    if (stored.holder.isEmpty())
        return false;
    if (!previewCovers(stored.pixels.size(), stored.holder)) {
        note.previewWanted = stored.pixels.isNull();
        return false;
    }
    out = Picture::fromJpegFile(path, stored.pictureSize, stored.grey, std::move(stored.pixels), memoryLimit,
                               std::move(stored.jpeg));
    note.fromPreview = true;
    return true;
}

// JPEG, BMP and PNG bytes through the strict decoders, each checked against the limit
// before it allocates the picture.
int decodePictureBytes(FileKind kind, QByteArray bytes, const ViewSizeForPicture& viewSizeFor, qint64 memoryLimit,
                       Picture& out)
{
    QImage image;
    int bitsPerPixel = 0;
    int result = PictureError::InvalidFileFormat;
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
    case FileKind::Dicom:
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

namespace {

int loadPictureUnguarded(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor,
                         QString& problem, qint64 memoryLimit, ListLoadNote* note = nullptr,
                         PreviewDecode decode = PreviewDecode::Whole)
{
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

    file.seek(0);
    if (note && kind == FileKind::Jpeg) {
        if (loadJpegFromPreview(file, path, viewSizeFor, memoryLimit, decode, out, *note))
            return PictureError::None;
        file.seek(0);
    }
    QByteArray bytes;
    const int result = readWholeFile(file, memoryLimit, bytes);
    if (result != PictureError::None)
        return result;
    if (kind != FileKind::Dicom)
        return decodePictureBytes(kind, std::move(bytes), viewSizeFor, memoryLimit, out);
    QImage image;
    DicomPatient patient;
    const DicomReadResult read = readDicomPicture(path, memoryLimit, image, patient, problem);
    if (read != DicomReadResult::Read)
        return read == DicomReadResult::TooLarge ? PictureError::NotEnoughMemory : PictureError::InvalidFileFormat;
    out = Picture(std::move(image));
    out.setBitsPerPixel(out.image().depth() == 8 ? 8 : 24);
    return PictureError::None;
}

} // namespace

int loadPictureForViewWithReason(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor,
                                 QString& problem, qint64 memoryLimit)
{
    problem.clear();
    // Pictures load on worker threads, where an escaping exception would end the program:
    // memory running out is this picture's error.
    try {
        return loadPictureUnguarded(path, out, viewSizeFor, problem, memoryLimit);
    } catch (const std::bad_alloc&) {
        out.clear();
        return PictureError::NotEnoughMemory;
    }
}

int loadPictureForList(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor, QString& problem,
                       qint64 memoryLimit, ListLoadNote& note, PreviewDecode decode)
{
    problem.clear();
    note = {};
    try {
        return loadPictureUnguarded(path, out, viewSizeFor, problem, memoryLimit, &note, decode);
    } catch (const std::bad_alloc&) {
        out.clear();
        return PictureError::NotEnoughMemory;
    }
}

int loadPictureBytes(QByteArray bytes, const QString& name, Picture& out, qint64 memoryLimit)
{
    out.clear();
    const FileKind kind = kindFromContent(bytes.left(132));
    if (kind == FileKind::Unknown || kind == FileKind::Dicom)
        return PictureError::InvalidFileFormat;
    const FileKind promised = kindFromSuffix(name);
    if (promised != FileKind::Unknown && promised != kind)
        return PictureError::InvalidFileFormat;
    if (bytes.size() > 2 * memoryLimit)
        return PictureError::NotEnoughMemory;
    return decodePictureBytes(
        kind, std::move(bytes), [](QSize) { return QSize(1, 1); }, memoryLimit, out);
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

// A folder, or a picture someone made read-only, is not replaced: writing the file in
// place would be refused too, and the rename must not get round that.
int refuseReplacing(const QString& path)
{
    if (path.isEmpty())
        return PictureError::InvalidFilename;
    const QFileInfo target(path);
    if (target.isDir() || (target.exists() && !target.isWritable()))
        return PictureError::NotAbleToOpenFile;
    return PictureError::None;
}

} // namespace

int savePictureJpeg(const Picture& picture, const QString& path, int qualityFactor)
{
    if (!picture.holdsPicture())
        return PictureError::InvalidBitmapHandle;
    const int refused = refuseReplacing(path);
    if (refused != PictureError::None)
        return refused;
    OutputFile file(QFileInfo(path).absoluteFilePath());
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
    return savePictureBytes(bytes, path);
}

int savePictureBytes(const QByteArray& bytes, const QString& path)
{
    const int refused = refuseReplacing(path);
    if (refused != PictureError::None)
        return refused;
    OutputFile file(QFileInfo(path).absoluteFilePath());
    if (!file.stream())
        return PictureError::NotAbleToOpenFile;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.stream()) != size_t(bytes.size()))
        return PictureError::ErrorWritingFile;
    return file.commit() ? PictureError::None : PictureError::ErrorWritingFile;
}

} // namespace ortivue
