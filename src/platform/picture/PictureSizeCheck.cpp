/*
 * Rejects headers that claim more than the file or memory can back: limits on the claimed size, a
 * length floor for Huffman-coded JPEGs, and a walk over PNG chunk lengths. Each returns a
 * PictureError value, None on a pass.
 */
#include "platform/picture/PictureSizeCheck.h"

#include "platform/picture/DecodeError.h"

namespace ortivue {

namespace {

quint32 readBe32(const QByteArray& bytes, qint64 at)
{
    // The caller must ensure four bytes exist at `at`; the high byte comes first.
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

int checkClaimedSize(qint64 width, qint64 height, int bytesPerPixel, qint64 memoryLimit)
{
    constexpr qint64 kLargestSide = 65535;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return PictureError::InvalidWidthHeight;
    // Sides of at most 65535 keep this product within qint64; 12000 x 9000 at 4 bytes is
    // 432,000,000, under the default limit.
    if (width * height * bytesPerPixel > memoryLimit)
        return PictureError::NotEnoughMemory;
    return PictureError::None;
}

int checkJpegClaim(qint64 fewestBlocks, bool arithmeticCoding, qint64 fileSize)
{
    if (arithmeticCoding)
        return PictureError::None;
    // Bits to bytes: 80,000 blocks need 10,000 bytes, so a 9,999-byte file fails.
    return fileSize < fewestBlocks / 8 ? PictureError::ErrorReadingFile : PictureError::None;
}

int precheckPng(const QByteArray& file, qint64 memoryLimit)
{
    constexpr qint64 kSignatureSize = 8;
    constexpr qint64 kChunkFrame = 12; // length, type and checksum around the data
    constexpr qint64 kLargestChunk = 0x7FFFFFFF;
    constexpr qint64 kHeaderLength = 13;
    qint64 at = kSignatureSize;
    // Needs the 8-byte signature, one 12-byte frame and the 13-byte header: 33 bytes.
    if (file.size() < at + kChunkFrame + kHeaderLength)
        return PictureError::ErrorReadingFile;
    if (file.mid(at + 4, 4) != "IHDR" || readBe32(file, at) != kHeaderLength)
        return PictureError::InvalidFileFormat;
    // Qt decodes PNG to four bytes per pixel before it becomes a working picture.
    if (const int result = checkClaimedSize(readBe32(file, at + 8), readBe32(file, at + 12), 4, memoryLimit);
        result != PictureError::None)
        return result;
    // The walk starts at the header chunk and steps 12 plus each chunk's length.
    while (at < file.size()) {
        if (at + kChunkFrame > file.size())
            return PictureError::ErrorReadingFile;
        const qint64 length = readBe32(file, at);
        if (length > kLargestChunk)
            return PictureError::InvalidFileFormat;
        if (at + kChunkFrame + length > file.size())
            return PictureError::ErrorReadingFile;
        if (file.mid(at + 4, 4) == "IEND")
            return PictureError::None;
        at += kChunkFrame + length;
    }
    return PictureError::None; // no end chunk: the decoder tells whether the image data is whole
}

} // namespace ortivue
