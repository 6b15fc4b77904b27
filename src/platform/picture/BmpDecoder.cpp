/*
 * Decodes a BMP held in memory into a Grayscale8 or RGB888 QImage, answering PictureError codes.
 * readLayout parses the file and info headers, matches depth to compression, bounds the data
 * offset and reads the palette. decodeBmp then checks the claimed size against the memory limit
 * before any pixel is decoded. Uncompressed and bit-field data go through decodeRows row by row.
 * RLE4 and RLE8 go through decodeRunLengths, which walks the stream once to check it and again to
 * fill an index plane. Palettes whose entries are all grey give Grayscale8.
 */
#include "platform/picture/BmpDecoder.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureSizeCheck.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace ortivue {

namespace {

constexpr qint64 kFileHeaderSize = 14;
// These are values of the info header's compression field; 4 and 5 carry embedded JPEG and PNG and
// are refused.
constexpr quint32 kUncompressed = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitFields = 3;
constexpr quint32 kJpegInside = 4;
constexpr quint32 kPngInside = 5;
constexpr quint32 kAlphaBitFields = 6;

// Reads 1 to 4 bytes little-endian: 0x36 0x04 0x00 0x00 reads as 0x436, that is 1078.
quint32 readLe(const uchar* at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// One colour channel of a 16- or 32-bit pixel: where its bits sit and how to widen
// them to eight.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 maximum = 0; // mask >> shift

    explicit Channel(quint32 m = 0)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , maximum(m ? m >> shift : 0)
    {
    }
    uchar from(quint32 pixel) const
    {
        // Scales the field to 0..255 with rounding. For mask 0x7C00 the maximum is 31, so a field
        // of 16 gives (16*255+15)/31 = 132; a zero mask gives 0.
        return maximum ? uchar((quint64((pixel & mask) >> shift) * 255 + maximum / 2) / maximum) : 0;
    }
};

struct BmpLayout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = kUncompressed;
    std::array<quint32, 3> masks{};                  // red, green, blue
    std::array<std::array<uchar, 3>, 256> palette{}; // red, green, blue
    int paletteSize = 0;
    // True when every entry read has equal red, green and blue; each index then becomes one grey
    // byte.
    bool grey = false;
    qint64 dataOffset = 0;
};

int readPalette(const uchar* file, qint64 fileSize, qint64 start, int entrySize, qint64 declared, BmpLayout& layout)
{
    // The data offset bounds the palette; writers that store fewer entries than the
    // header declares are common, and pixels that use a missing entry are refused.
    const qint64 end = std::min(layout.dataOffset, fileSize);
    const qint64 available = end > start ? (end - start) / entrySize : 0;
    const qint64 full = qint64(1) << layout.bits;
    // Zero declared, or at least 2^bits, means a full palette, cut to the entries that fit before
    // the data offset: 8 bits, 300 declared and room for 100 gives 100.
    const qint64 count = std::min({declared > 0 && declared < full ? declared : full, available});
    if (count <= 0)
        return layout.dataOffset > fileSize ? PictureError::ErrorReadingFile : PictureError::InvalidFileFormat;
    layout.paletteSize = int(count);
    layout.grey = true;
    for (int i = 0; i < layout.paletteSize; ++i) {
        const uchar* entry = file + start + qint64(i) * entrySize;
        // File entries are blue, green, red, with a fourth reserved byte except in OS/2 core
        // files.
        layout.palette[i] = {entry[2], entry[1], entry[0]};
        layout.grey = layout.grey && entry[0] == entry[1] && entry[1] == entry[2];
    }
    return PictureError::None;
}

int readLayout(const QByteArray& bytes, BmpLayout& layout)
{
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    // 26 bytes are the least that hold the file header and the smallest info header.
    if (size < kFileHeaderSize + 12 || file[0] != 'B' || file[1] != 'M')
        return size < kFileHeaderSize + 12 ? PictureError::ErrorReadingFile : PictureError::InvalidFileFormat;
    layout.dataOffset = readLe(file + 10, 4);
    const qint64 infoSize = readLe(file + 14, 4);
    const uchar* info = file + kFileHeaderSize;
    qint64 declaredColours = 0;
    int entrySize = 4;
    qint64 headersEnd = kFileHeaderSize + infoSize;
    // The info header's size picks the layout: 12 for OS/2 core with 16-bit fields and 3-byte
    // palette entries, 40 or more for the Windows headers with 4-byte entries.
    if (infoSize == 12) { // OS/2 core header
        layout.width = readLe(info + 4, 2);
        layout.height = readLe(info + 6, 2);
        layout.bits = int(readLe(info + 10, 2));
        entrySize = 3;
    } else if (infoSize == 16 || infoSize == 64) {
        return PictureError::SubTypeNotSupported; // OS/2 2.x, with its own compressions
    } else if (infoSize >= 40) {
        if (headersEnd > size)
            return PictureError::ErrorReadingFile;
        layout.width = qint32(readLe(info + 4, 4));
        const qint64 height = qint32(readLe(info + 8, 4));
        // A negative height marks rows stored top-down; the height itself is kept positive.
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bits = int(readLe(info + 14, 2));
        layout.compression = readLe(info + 16, 4);
        declaredColours = readLe(info + 32, 4);
        // A 40-byte header keeps its masks in 12 bytes (16 with alpha) after it, so headersEnd
        // moves past them; headers of 52 bytes or more hold the masks inside.
        const bool fieldsAfterHeader =
            infoSize == 40 && (layout.compression == kBitFields || layout.compression == kAlphaBitFields);
        if (fieldsAfterHeader)
            headersEnd += layout.compression == kBitFields ? 12 : 16;
        if (headersEnd > size)
            return PictureError::ErrorReadingFile;
        if (infoSize >= 52 || fieldsAfterHeader)
            layout.masks = {readLe(info + 40, 4), readLe(info + 44, 4), readLe(info + 48, 4)};
    } else {
        return PictureError::InvalidFileFormat;
    }

    // The 65535 bound keeps width times height and the int casts for QImage in range.
    if (layout.width <= 0 || layout.height <= 0 || layout.width > 65535 || layout.height > 65535)
        return PictureError::InvalidWidthHeight;
    switch (layout.compression) {
    case kUncompressed:
        // Depths 2 and 64 answer unsupported, and any other unlisted depth answers malformed.
        if (layout.bits == 2 || layout.bits == 64)
            return PictureError::SubTypeNotSupported;
        if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
            layout.bits != 32)
            return PictureError::InvalidFileFormat;
        // Without bit fields, 16 bits mean 5-5-5 and 32 bits mean 8-8-8, replacing any masks the
        // header held.
        if (layout.bits == 16)
            layout.masks = {0x7C00, 0x03E0, 0x001F};
        else if (layout.bits == 32)
            layout.masks = {0xFF0000, 0xFF00, 0xFF};
        break;
    case kRle8:
    case kRle4:
        // Run-length data is always stored bottom-up, and only at its own depth.
        if (layout.bits != (layout.compression == kRle8 ? 8 : 4) || layout.topDown)
            return PictureError::InvalidFileFormat;
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (layout.bits != 16 && layout.bits != 32)
            return PictureError::InvalidFileFormat;
        break;
    case kJpegInside:
    case kPngInside:
        return PictureError::SubTypeNotSupported;
    default:
        return PictureError::UnknownCompression;
    }
    // Pixels may not start inside the headers, and at least one data byte must follow.
    if (layout.dataOffset < headersEnd)
        return PictureError::InvalidFileFormat;
    if (layout.dataOffset >= size)
        return PictureError::ErrorReadingFile;
    // The palette starts right after the headers, masks included.
    if (layout.bits <= 8)
        return readPalette(file, size, headersEnd, entrySize, declaredColours, layout);
    return PictureError::None;
}

// Walks run-length data, writing palette indexes into `plane` (bottom row first) when
// it is given, or only checking the data when it is null.
int walkRunLengths(const uchar* data, qint64 size, const BmpLayout& layout, uchar* plane)
{
    const bool nibbles = layout.compression == kRle4;
    const qint64 width = layout.width;
    const qint64 height = layout.height;
    // Some writers (ImageMagick among them) encode RLE8 rows at their stored length, the
    // width rounded up to four bytes, so a row's last run may end in that padding; what
    // falls there is not part of the picture.
    const qint64 runWidth = nibbles ? width : (width + 3) / 4 * 4;
    qint64 x = 0;
    qint64 y = 0;
    qint64 at = 0;
    // Writes past the true width are dropped, and with a null plane only x moves.
    auto put = [&](int index) {
        if (plane && x < width)
            plane[y * width + x] = uchar(index);
        ++x;
    };
    while (true) {
        if (at + 2 > size)
            return PictureError::ErrorReadingFile; // ended before its end-of-bitmap mark
        const int count = data[at];
        const int value = data[at + 1];
        at += 2;
        // In encoded mode under RLE4, count 3 with byte 0x12 gives indexes 1, 2, 1.
        if (count > 0) { // a run of one index, or of two alternating nibbles
            if (y >= height || x + count > runWidth)
                return PictureError::InvalidFileFormat;
            const int first = nibbles ? value >> 4 : value;
            const int second = nibbles ? value & 15 : value;
            // Only indexes actually used are checked; the second nibble counts only from a run of
            // two.
            if (first >= layout.paletteSize || (count > 1 && second >= layout.paletteSize))
                return PictureError::InvalidFileFormat;
            for (int i = 0; i < count; ++i)
                put(i % 2 ? second : first);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            // y may reach height here, past the last row, but then only the end-of-bitmap mark is
            // accepted, since runs and deltas need y below height.
            if (++y > height)
                return PictureError::InvalidFileFormat;
            break;
        case 1: // end of bitmap
            return PictureError::None;
        // The two following bytes move x right and y towards the top, in the file's bottom-up
        // order.
        case 2: // move right and up
            if (at + 2 > size)
                return PictureError::ErrorReadingFile;
            x += data[at];
            y += data[at + 1];
            at += 2;
            if (x > runWidth || y >= height)
                return PictureError::InvalidFileFormat;
            break;
        default: { // `value` indexes stored as they are, padded to a 16-bit boundary
            // RLE4 packs two indexes into a byte, so 5 indexes take 3 bytes.
            const qint64 stored = nibbles ? (value + 1) / 2 : value;
            if (at + stored > size)
                return PictureError::ErrorReadingFile;
            if (y >= height || x + value > runWidth)
                return PictureError::InvalidFileFormat;
            for (int i = 0; i < value; ++i) {
                const uchar byte = data[at + (nibbles ? i / 2 : i)];
                const int index = nibbles ? (i % 2 ? byte & 15 : byte >> 4) : byte;
                if (index >= layout.paletteSize)
                    return PictureError::InvalidFileFormat;
                put(index);
            }
            // Pads to an even count: 3 stored bytes advance 4, and 4 advance 4.
            at += stored + (stored & 1);
        }
        }
    }
}

uchar* outputRow(QImage& image, const BmpLayout& layout, qint64 fileRow)
{
    return image.scanLine(int(layout.topDown ? fileRow : layout.height - 1 - fileRow));
}

// Writes palette index `index` at column x of an output row.
inline bool putIndex(uchar* row, qint64 x, int index, const BmpLayout& layout)
{
    // Returns false for an index past the palette, which callers refuse as a malformed file.
    if (index >= layout.paletteSize)
        return false;
    if (layout.grey) {
        row[x] = layout.palette[index][0];
    } else {
        std::memcpy(row + 3 * x, layout.palette[index].data(), 3);
    }
    return true;
}

int decodeRunLengths(const uchar* data, qint64 size, const BmpLayout& layout, QImage& image)
{
    // The whole stream is checked before memory for the picture is taken, so a few
    // bytes claiming a huge picture cost nothing.
    if (const int result = walkRunLengths(data, size, layout, nullptr); result != PictureError::None)
        return result;
    // Pixels that no run reached, after a delta or an early end of line, stay index 0, the first
    // palette colour.
    std::vector<uchar> plane(size_t(layout.width * layout.height), 0); // skipped pixels: colour 0
    // This walk cannot fail, because the same data already passed the checking walk.
    walkRunLengths(data, size, layout, plane.data());
    image =
        QImage(int(layout.width), int(layout.height), layout.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        return PictureError::NotEnoughMemory;
    for (qint64 y = 0; y < layout.height; ++y) {
        uchar* row = outputRow(image, layout, y);
        const uchar* indexes = plane.data() + y * layout.width;
        for (qint64 x = 0; x < layout.width; ++x)
            putIndex(row, x, indexes[x], layout);
    }
    return PictureError::None;
}

int decodeRows(const uchar* data, qint64 size, const BmpLayout& layout, QImage& image)
{
    // Stored rows are padded to four bytes: width 5 at 24 bits takes 15 bytes, so the stride is
    // 16.
    const qint64 stride = ((layout.width * layout.bits + 31) / 32) * 4;
    const qint64 lastRowBytes = (layout.width * layout.bits + 7) / 8; // the last row's padding may be missing
    // At that stride, height 3 needs 16*2+15 = 47 data bytes.
    if (stride * (layout.height - 1) + lastRowBytes > size)
        return PictureError::ErrorReadingFile;
    image = QImage(int(layout.width), int(layout.height),
                   layout.bits <= 8 && layout.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        return PictureError::NotEnoughMemory;
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    // The common 8-8-8 layout is copied directly instead of going through the channel masks.
    const bool plain32 = layout.bits == 32 && layout.masks == std::array<quint32, 3>{0xFF0000, 0xFF00, 0xFF};
    const int perByte = layout.bits < 8 ? 8 / layout.bits : 1;
    // At 4 bits, perByte is 2 and indexMask 15; at 1 bit, they are 8 and 1.
    const int indexMask = (1 << std::min(layout.bits, 8)) - 1;
    for (qint64 y = 0; y < layout.height; ++y) {
        const uchar* in = data + y * stride;
        uchar* out = outputRow(image, layout, y);
        switch (layout.bits) {
        case 8: {
            // One scan for the row's largest index checks the whole row before any palette
            // look-up.
            if (*std::max_element(in, in + layout.width) >= layout.paletteSize)
                return PictureError::InvalidFileFormat; // an index past the palette
            if (layout.grey) {
                for (qint64 x = 0; x < layout.width; ++x)
                    out[x] = layout.palette[in[x]][0];
            } else {
                for (qint64 x = 0; x < layout.width; ++x, out += 3) {
                    const std::array<uchar, 3>& colour = layout.palette[in[x]];
                    out[0] = colour[0];
                    out[1] = colour[1];
                    out[2] = colour[2];
                }
            }
            break;
        }
        case 1:
        case 4:
            for (qint64 x = 0; x < layout.width; ++x) {
                // First pixels sit in the high bits: at 4 bits even x shifts by 4 and odd x by 0;
                // at 1 bit, x=0 shifts by 7.
                const int shift = 8 - layout.bits * (1 + int(x % perByte));
                if (!putIndex(out, x, (in[x / perByte] >> shift) & indexMask, layout))
                    return PictureError::InvalidFileFormat; // an index past the palette
            }
            break;
        case 24:
            // Pixels are stored blue, green, red and are swapped into RGB888 order.
            for (qint64 x = 0; x < layout.width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        default: // 16 and 32 bits; the fourth byte of a 32-bit pixel is padding or alpha, never shown
            for (qint64 x = 0; x < layout.width; ++x, out += 3) {
                if (plain32) {
                    out[0] = in[4 * x + 2];
                    out[1] = in[4 * x + 1];
                    out[2] = in[4 * x];
                    continue;
                }
                // Reads two bytes for 16 bits or four for 32, then scales each channel from its
                // mask.
                const quint32 pixel = readLe(in + x * (layout.bits / 8), layout.bits / 8);
                out[0] = red.from(pixel);
                out[1] = green.from(pixel);
                out[2] = blue.from(pixel);
            }
        }
    }
    return PictureError::None;
}

} // namespace

int decodeBmp(const QByteArray& file, qint64 memoryLimit, QImage& out, int& bitsPerPixel)
{
    // out is emptied first so that every failure leaves a null image; bitsPerPixel changes only on
    // success.
    out = QImage();
    BmpLayout layout;
    if (const int result = readLayout(file, layout); result != PictureError::None)
        return result;
    // Uses the same bytes per pixel as the format the decoders pick: 1 for grey palettes, 3
    // otherwise.
    const int bytesPerPixel = layout.bits <= 8 && layout.grey ? 1 : 3;
    if (const int result = checkClaimedSize(layout.width, layout.height, bytesPerPixel, memoryLimit);
        result != PictureError::None)
        return result;
    const auto* data = reinterpret_cast<const uchar*>(file.constData()) + layout.dataOffset;
    // The data holds at least one byte, since the data offset lies before the end.
    const qint64 size = file.size() - layout.dataOffset;
    QImage image;
    const bool runLengths = layout.compression == kRle4 || layout.compression == kRle8;
    const int result = runLengths ? decodeRunLengths(data, size, layout, image) : decodeRows(data, size, layout, image);
    if (result != PictureError::None)
        return result;
    bitsPerPixel = layout.bits;
    out = std::move(image);
    return PictureError::None;
}

} // namespace ortivue
