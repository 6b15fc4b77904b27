#pragma once

#include <QByteArray>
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

// What a JPEG stream's header says, read without decoding: 0 or an error number. A
// header claiming more than `memoryLimit` bytes of picture, or more picture than the
// file's `fileBytes` can code, is refused. `fileBytes` -1: `bytes` is the whole file.
int readJpegHeader(const QByteArray& bytes, qint64 memoryLimit, QSize& size, bool& grey, qint64 fileBytes = -1);

// Decodes JPEG bytes held in memory. With `eighths` below 8 the DCT scaling decodes
// straight to that many eighths of the size (rounded up), at a fraction of the full cost.
// `forView` gives Format_RGB32 (what painting wants) instead of RGB888/Grayscale8.
// No memory limit: the bytes are those of a file already loaded under one.
int decodeJpeg(const QByteArray& bytes, QImage& out, int eighths = 8, bool forView = false);

// The eighths (1, 2, 4 or 8: the scalings libjpeg-turbo decodes fastest) of the
// smallest DCT-scaled decode of a `full`-sized picture that still covers `target`.
int jpegEighthsFor(QSize full, QSize target);
// The size a decode at `eighths` gives.
QSize jpegScaledSize(QSize full, int eighths);

// Encodes a Grayscale8 or RGB888 image (any other format is converted first) as a
// 24-bit JFIF stream at the given libjpeg quality (1..100).
int encodeJpeg(const QImage& image, std::FILE* file, int quality);

} // namespace ortivue
