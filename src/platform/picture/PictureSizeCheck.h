#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ortivue {

// The checks every decoder makes on a file's header before it allocates the picture:
// a few hundred bytes of header must not cost gigabytes of memory.

// Room for a 50-megapixel picture decoded at four bytes per pixel, with margin: a
// 12000 x 9000 scan still loads.
inline constexpr qint64 kDefaultPictureMemoryLimit = qint64(512) << 20;

// Refuses a picture of the claimed size when it would take more than `memoryLimit`
// bytes at `bytesPerPixel`. Returns 0, 20011 for a size no picture has, or 20001.
int checkClaimedSize(qint64 width, qint64 height, int bytesPerPixel, qint64 memoryLimit);

// A JPEG's entropy-coded data spends at least one bit on every 8 x 8 block of each
// component it codes, and codes at least one (Huffman coding has no shorter code), so a
// file shorter than `fewestBlocks` bits (the smallest component's block count) cannot
// hold the picture its header claims. Arithmetic coding has no such floor.
// Returns 0 or 20007.
int checkJpegClaim(qint64 fewestBlocks, bool arithmeticCoding, qint64 fileSize);

// Checks a PNG file's chunk layout before the decoder sees it: the claimed size against
// the memory limit, and every chunk's length against the file (a damaged length would
// have the decoder allocate it). Returns 0, or 20007, 20009, 20011 or 20001.
int precheckPng(const QByteArray& file, qint64 memoryLimit);

} // namespace ortivue
