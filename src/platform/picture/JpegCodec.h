#pragma once

#include <QImage>

#include <cstdio>

namespace ortivue {

// The libjpeg-turbo side of the picture files. Both calls report libjpeg's failures as
// DecodeError() numbers instead of letting the library end the program.

// Decodes the first image of an open JPEG stream. Grey files give Format_Grayscale8,
// colour files Format_RGB888. A stream that ends early or whose data is damaged is a
// failure, never a partly grey picture. A picture that would take more than
// `memoryLimit` bytes is refused before it is allocated. On failure `out` is left null.
int decodeJpeg(std::FILE* file, qint64 memoryLimit, QImage& out);

// Encodes a Grayscale8 or RGB888 image (any other format is converted first) as a
// 24-bit JFIF stream at the given libjpeg quality (1..100).
int encodeJpeg(const QImage& image, std::FILE* file, int quality);

} // namespace ortivue
