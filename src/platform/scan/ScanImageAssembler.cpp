/*
 * Turns the raw frames of a scan into a QImage. A single grey frame is copied line by line into a
 * 1-, 8- or 16-bit grey image. A single RGB frame is copied, or converted sample by sample when it
 * is not 8-bit. Separate red, green and blue frames are interleaved into one RGB888 image. The
 * kind of the first frame picks the path.
 */
#include "platform/scan/ScanImageAssembler.h"

#include <QtEndian>
#include <cstring>

namespace ortivue {

namespace {

// One sample of a line as eight bits.
uchar sampleAt(const uchar* line, int depth, int index)
{
    // The depth is taken as 1, 8 or 16; any other value is read as 8 bits.
    switch (depth) {
    case 1:
        // Bits run from the high bit down: index 10 reads byte 1 with mask 0x80 >> 2 = 0x20.
        return (line[index / 8] & (0x80 >> (index % 8))) ? 255 : 0;
    case 16: {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2); // SANE sends 16-bit samples in host order
        // Only the high byte is kept, so 0x1234 becomes 0x12.
        return static_cast<uchar>(v >> 8);
    }
    default:
        return line[index];
    }
}

int lineCount(const ScanFrame& f)
{
    // A trailing partial line is dropped: 1000 bytes at 300 per line give 3 lines. A non-positive
    // line length gives 0.
    return f.bytesPerLine > 0 ? static_cast<int>(f.data.size() / f.bytesPerLine) : 0;
}

QImage grayImage(const ScanFrame& f)
{
    const int width = f.pixelsPerLine;
    const int height = lineCount(f);
    const QImage::Format format = f.depth == 1    ? QImage::Format_Mono
                                  : f.depth == 16 ? QImage::Format_Grayscale16
                                                  : QImage::Format_Grayscale8;
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    if (f.depth == 1)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // a set bit is black
    // QImage rows are padded to 4 bytes and SANE lines may be longer or shorter, so only the
    // smaller length is copied.
    const int rowBytes = std::min<int>(f.bytesPerLine, static_cast<int>(image.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), f.data.constData() + static_cast<qsizetype>(y) * f.bytesPerLine, rowBytes);
    return image;
}

QImage rgbImage(const ScanFrame& f)
{
    const int width = f.pixelsPerLine;
    const int height = lineCount(f);
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(f.data.constData()) + static_cast<qsizetype>(y) * f.bytesPerLine;
        uchar* out = image.scanLine(y);
        if (f.depth == 8) {
            std::memcpy(out, line, static_cast<size_t>(width) * 3);
            continue;
        }
        // For 1- and 16-bit colour, each of the width * 3 interleaved samples is narrowed to 8
        // bits.
        for (int i = 0; i < width * 3; ++i)
            out[i] = sampleAt(line, f.depth, i);
    }
    return image;
}

QImage threePassImage(const QList<ScanFrame>& frames)
{
    // The slots are red, green and blue in that order; a later frame of the same colour replaces
    // an earlier one.
    const ScanFrame* planes[3] = {nullptr, nullptr, nullptr};
    for (const auto& f : frames) {
        const int index = static_cast<int>(f.kind) - static_cast<int>(ScanFrameKind::Red);
        if (index >= 0 && index < 3)
            planes[index] = &f;
    }
    if (!planes[0] || !planes[1] || !planes[2])
        return {};
    const int width = planes[0]->pixelsPerLine;
    int height = lineCount(*planes[0]);
    for (const auto* p : planes) {
        if (p->pixelsPerLine != width)
            return {};
        // The picture is as tall as the shortest plane, so lines missing from any plane are cut
        // off.
        height = std::min(height, lineCount(*p));
    }
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        for (int c = 0; c < 3; ++c) {
            const auto* line = reinterpret_cast<const uchar*>(planes[c]->data.constData())
                               + static_cast<qsizetype>(y) * planes[c]->bytesPerLine;
            for (int x = 0; x < width; ++x)
                out[3 * x + c] = sampleAt(line, planes[c]->depth, x);
        }
    }
    return image;
}

} // namespace

QImage assembleScanImage(const QList<ScanFrame>& frames)
{
    if (frames.isEmpty())
        return {};
    const ScanFrame& first = frames.first();
    // Only the first frame's sizes are checked here; the three-pass path also requires every plane
    // to have the same width.
    if (first.pixelsPerLine <= 0 || first.bytesPerLine <= 0)
        return {};
    switch (first.kind) {
    case ScanFrameKind::Gray:
        return grayImage(first);
    case ScanFrameKind::Rgb:
        return rgbImage(first);
    default:
        return threePassImage(frames);
    }
}

} // namespace ortivue
