#pragma once

#include <QPointF>
#include <QString>

namespace ortivue {

// How many millimetres one pixel of a picture spans, down its rows and across its columns
// (DICOM's Pixel Spacing order). A picture without one measures in pixels.
struct PixelSpacing {
    enum class Source { None, PixelSpacing, ImagerPixelSpacing, KnownLength, Device };
    double rowMm = 0;    // between the centres of adjacent rows
    double columnMm = 0; // between the centres of adjacent columns
    Source source = Source::None;

    bool calibrated() const { return source != Source::None; }
};

namespace Calibration {

// The plausible range of one pixel: below it no picture of a clinic's cameras and sensors,
// above it no picture worth measuring.
inline constexpr double kMinimumMm = 0.001;
inline constexpr double kMaximumMm = 10.0;

// Empty when `mm` can be a pixel's size, else why not, in Korean.
QString spacingProblem(double mm);
// A spacing of those sizes, or `problem` and an uncalibrated spacing.
PixelSpacing fromSpacing(double rowMm, double columnMm, PixelSpacing::Source source, QString& problem);
// From a line the user laid over a reference of known length (an implant, a ruler): the
// same size both ways. Refused for a line too short to mark or a length that is not positive.
PixelSpacing fromKnownLength(QPointF from, QPointF to, double lengthMm, QString& problem);

QString sourceCaption(PixelSpacing::Source source);

// The spacing a DICOM file states (Pixel Spacing, else Imager Pixel Spacing), judged as any
// other: uncalibrated with `problem` for an absurd one, uncalibrated and no problem for none.
PixelSpacing fromDicomFile(const QString& path, QString& problem);

} // namespace Calibration

} // namespace ortivue
