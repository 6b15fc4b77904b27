#include "platform/picture/JpegCodec.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureSizeCheck.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ortivue {

namespace {

// libjpeg's default error handler prints and calls exit(). Ours jumps back to the
// caller, and remembers warnings that mean image data was lost.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int messageCode = 0;
    bool imageDataLost = false;
};

// Warnings after which the decoded rows are not the file's picture: the data ended or
// was damaged, and libjpeg filled the gap with grey. Warnings about harmless extra bytes
// or unknown marker versions let the picture load.
bool warningLosesImageData(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void jumpOnError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    trap->messageCode = info->err->msg_code;
    std::longjmp(trap->jump, 1);
}

void noteMessage(j_common_ptr info, int level)
{
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    if (level < 0 && warningLosesImageData(info->err->msg_code))
        trap->imageDataLost = true;
}

void stayQuiet(j_common_ptr) {}

void installTrap(JpegErrorTrap& trap)
{
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpOnError;
    trap.manager.emit_message = noteMessage;
    trap.manager.output_message = stayQuiet;
}

int readErrorNumber(int messageCode)
{
    switch (messageCode) {
    case JERR_NO_SOI:
    case JERR_SOI_DUPLICATE:
        return PictureError::InvalidFileFormat;
    case JERR_OUT_OF_MEMORY:
        return PictureError::NotEnoughMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_EMPTY_IMAGE:
        return PictureError::InvalidWidthHeight;
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
        return PictureError::UnknownCompression;
    default:
        return PictureError::ErrorReadingFile;
    }
}

qint64 fileSize(std::FILE* file)
{
    struct stat status {};
    return ::fstat(fileno(file), &status) == 0 ? qint64(status.st_size) : std::numeric_limits<qint64>::max();
}

// What the header claims, checked before the picture's memory is taken: a few hundred
// bytes of header must not cost gigabytes.
int precheckJpegHeader(const jpeg_decompress_struct& info, qint64 fileBytes, qint64 memoryLimit)
{
    // The full picture as it is held, whatever the decode at hand scales it to.
    const int bytesPerPixel = info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
    if (const int result = checkClaimedSize(info.image_width, info.image_height, bytesPerPixel, memoryLimit))
        return result;
    qint64 fewestBlocks = std::numeric_limits<qint64>::max();
    for (int c = 0; c < info.num_components; ++c)
        fewestBlocks = std::min(fewestBlocks, qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks);
    return checkJpegClaim(fewestBlocks, info.arith_code, fileBytes);
}

// Everything the decoder changes lives here, outside the frame that calls setjmp, so a
// longjmp cannot leave it in an undefined state.
struct DecodeJob {
    jpeg_decompress_struct info;
    JpegErrorTrap trap;
    QImage image;
    QSize fullSize;
    bool grey = false;
    int result = PictureError::None;
};

// Where the compressed bytes come from, and how far to go.
struct DecodeRequest {
    std::FILE* file = nullptr;
    const QByteArray* bytes = nullptr;
    // The whole file's size when `bytes` holds only its start; -1: `bytes` is the file.
    qint64 fileBytes = -1;
    qint64 memoryLimit = kDefaultPictureMemoryLimit;
    int eighths = 8;
    bool forView = false;
    bool headerOnly = false;
};

qint64 requestFileBytes(const DecodeRequest& request)
{
    if (request.file)
        return fileSize(request.file);
    return request.fileBytes >= 0 ? request.fileBytes : qint64(request.bytes->size());
}

void runDecode(DecodeJob& job, const DecodeRequest& request)
{
    if (setjmp(job.trap.jump)) {
        job.result = readErrorNumber(job.trap.messageCode);
        return;
    }
    jpeg_create_decompress(&job.info);
    if (request.file)
        jpeg_stdio_src(&job.info, request.file);
    else
        jpeg_mem_src(&job.info, reinterpret_cast<const unsigned char*>(request.bytes->constData()),
                     static_cast<unsigned long>(request.bytes->size()));
    jpeg_read_header(&job.info, TRUE);

    QImage::Format format;
    switch (job.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        job.info.out_color_space = request.forView ? JCS_EXT_BGRX : JCS_GRAYSCALE;
        format = request.forView ? QImage::Format_RGB32 : QImage::Format_Grayscale8;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        // Qt's RGB32 is B, G, R, X in memory on the little-endian machines we run on.
        job.info.out_color_space = request.forView ? JCS_EXT_BGRX : JCS_RGB;
        format = request.forView ? QImage::Format_RGB32 : QImage::Format_RGB888;
        break;
    default: // CMYK and YCCK print-shop files
        job.result = PictureError::SubTypeNotSupported;
        return;
    }
    if (job.result = precheckJpegHeader(job.info, requestFileBytes(request), request.memoryLimit);
        job.result != PictureError::None)
        return;
    job.fullSize = QSize(int(job.info.image_width), int(job.info.image_height));
    job.grey = job.info.jpeg_color_space == JCS_GRAYSCALE;
    if (request.headerOnly)
        return;
    job.info.scale_num = static_cast<unsigned int>(request.eighths);
    job.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&job.info);
    job.image = QImage(int(job.info.output_width), int(job.info.output_height), format);
    if (job.image.isNull()) {
        job.result = PictureError::NotEnoughMemory;
        return;
    }

    jpeg_start_decompress(&job.info);
    while (job.info.output_scanline < job.info.output_height) {
        JSAMPROW row = job.image.scanLine(int(job.info.output_scanline));
        jpeg_read_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_decompress(&job.info);
    if (job.trap.imageDataLost)
        job.result = PictureError::ErrorReadingFile;
}

// At the top of the quality scale the colour channels keep every pixel (4:4:4) instead
// of one per 2 x 2 block: fine coloured detail such as gum margins stays sharp.
constexpr int kFullColourQuality = 90;

void keepFullColourResolution(jpeg_compress_struct& info)
{
    for (int component = 0; component < info.num_components; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }
}

struct EncodeJob {
    jpeg_compress_struct info;
    JpegErrorTrap trap;
    std::vector<unsigned char> rowBuffer;
    int result = PictureError::None;
};

void runEncode(EncodeJob& job, const QImage& image, std::FILE* file, int quality)
{
    if (setjmp(job.trap.jump)) {
        job.result = job.trap.messageCode == JERR_OUT_OF_MEMORY ? PictureError::NotEnoughMemory
                                                                 : PictureError::ErrorWritingFile;
        return;
    }
    jpeg_create_compress(&job.info);
    jpeg_stdio_dest(&job.info, file);
    job.info.image_width = JDIMENSION(image.width());
    job.info.image_height = JDIMENSION(image.height());
    job.info.input_components = 3;
    job.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job.info);
    jpeg_set_quality(&job.info, quality, TRUE);
    if (quality >= kFullColourQuality)
        keepFullColourResolution(job.info);
    jpeg_start_compress(&job.info, TRUE);

    const bool grey = image.format() == QImage::Format_Grayscale8;
    if (grey)
        job.rowBuffer.resize(size_t(image.width()) * 3);
    while (job.info.next_scanline < job.info.image_height) {
        const uchar* source = image.constScanLine(int(job.info.next_scanline));
        JSAMPROW row;
        if (grey) {
            // Written as colour: the file is 24 bits per pixel whatever the picture holds.
            unsigned char* out = job.rowBuffer.data();
            for (int x = 0; x < image.width(); ++x, out += 3)
                out[0] = out[1] = out[2] = source[x];
            row = job.rowBuffer.data();
        } else {
            row = const_cast<JSAMPROW>(source); // libjpeg only reads input rows
        }
        jpeg_write_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_compress(&job.info);
}

} // namespace

namespace {

int decode(const DecodeRequest& request, QImage& out, QSize* fullSize = nullptr, bool* grey = nullptr)
{
    out = QImage();
    DecodeJob job;
    std::memset(&job.info, 0, sizeof job.info);
    installTrap(job.trap);
    job.info.err = &job.trap.manager;
    runDecode(job, request);
    jpeg_destroy_decompress(&job.info);
    if (job.result == PictureError::None)
        out = std::move(job.image);
    if (fullSize)
        *fullSize = job.fullSize;
    if (grey)
        *grey = job.grey;
    return job.result;
}

} // namespace

int decodeJpeg(std::FILE* file, qint64 memoryLimit, QImage& out)
{
    DecodeRequest request;
    request.file = file;
    request.memoryLimit = memoryLimit;
    return decode(request, out);
}

int decodeJpeg(const QByteArray& bytes, QImage& out, int eighths, bool forView)
{
    DecodeRequest request;
    request.bytes = &bytes;
    request.eighths = std::clamp(eighths, 1, 8);
    // Bytes a Picture holds passed the workstation's limit when their file was loaded.
    request.memoryLimit = std::numeric_limits<qint64>::max();
    request.forView = forView;
    return decode(request, out);
}

int readJpegHeader(const QByteArray& bytes, qint64 memoryLimit, QSize& size, bool& grey, qint64 fileBytes)
{
    DecodeRequest request;
    request.bytes = &bytes;
    request.fileBytes = fileBytes;
    request.memoryLimit = memoryLimit;
    request.headerOnly = true;
    QImage none;
    return decode(request, none, &size, &grey);
}

QSize jpegScaledSize(QSize full, int eighths)
{
    // libjpeg rounds the scaled size up.
    return QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8);
}

int jpegEighthsFor(QSize full, QSize target)
{
    for (const int eighths : {1, 2, 4}) {
        const QSize scaled = jpegScaledSize(full, eighths);
        if (scaled.width() >= target.width() && scaled.height() >= target.height())
            return eighths;
    }
    return 8;
}

int encodeJpeg(const QImage& image, std::FILE* file, int quality)
{
    if (image.isNull())
        return PictureError::InvalidBitmapHandle;
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION)
        return PictureError::InvalidWidthHeight;
    const bool direct = image.format() == QImage::Format_RGB888
                        || image.format() == QImage::Format_Grayscale8;
    const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull())
        return PictureError::NotEnoughMemory;

    EncodeJob job;
    std::memset(&job.info, 0, sizeof job.info);
    installTrap(job.trap);
    job.info.err = &job.trap.manager;
    runEncode(job, pixels, file, quality);
    jpeg_destroy_compress(&job.info);
    return job.result;
}

} // namespace ortivue
