#pragma once

#include <QByteArray>
#include <QImage>

namespace ortivue {

// Kinds of data a scanner frame carries, as SANE numbers them.
enum class ScanFrameKind { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

struct ScanFrame {
    ScanFrameKind kind = ScanFrameKind::Gray;
    int depth = 8;          // bits per sample: 1, 8 or 16
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    QByteArray data;        // whole lines; a hand scanner's line count is what arrived
};

// Builds the picture from the frames of one scan: one grey or colour frame, or the three
// colour frames of a three-pass scanner. Grey stays grey (1, 8 or 16 bits), colour becomes
// 24-bit RGB. A null image when the frames do not make a picture.
QImage assembleScanImage(const QList<ScanFrame>& frames);

} // namespace ortivue
