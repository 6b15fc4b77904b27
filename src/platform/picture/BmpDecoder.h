#pragma once

#include <QByteArray>
#include <QImage>

namespace ortivue {

// Our own BMP reader, strict about every byte it reads: Qt's reader shows rows a short
// or damaged file never held. It reads the Windows headers (40 to 124 bytes) and the
// OS/2 core header, 1, 4 and 8 bits with a palette, RLE4 and RLE8, 16 and 32 bits
// plain or with bit fields, and 24 bits, bottom-up or top-down.
//
// Every pixel of the result comes from the file. The one exception is what the RLE
// format itself leaves out (pixels skipped by a delta move, an early end of line or an
// early end of the bitmap): those take palette colour 0.
//
// `file` holds the whole file. Palette pictures whose colours are all grey come back
// as Grayscale8, the rest as RGB888; `bitsPerPixel` is the file's own. A picture that
// would take more than `memoryLimit` bytes is refused before anything is allocated.
// Returns 0 or an error number of DecodeError(); on failure `out` is null.
int decodeBmp(const QByteArray& file, qint64 memoryLimit, QImage& out, int& bitsPerPixel);

} // namespace ortivue
