/*
 * Turns a stated or measured pixel size into a PixelSpacing, refusing sizes outside the plausible
 * range with a Korean reason. fromKnownLength and fromDicomFile both end in fromSpacing, so every
 * source passes the same range check. sourceCaption gives the Korean caption shown for each
 * source.
 */
#include "measure/Calibration.h"

#include "platform/dicom/DicomPixelSpacing.h"

#include <QLineF>

#include <cmath>

namespace ortivue::Calibration {

namespace {
// Fewer pixels than this cannot be marked on a reference with any accuracy.
constexpr double kShortestMarkPixels = 2.0;
} // namespace

QString spacingProblem(double mm)
{
    // Non-finite and non-positive values are caught before the range test because NaN fails both
    // comparisons below and would otherwise pass as a valid size.
    if (!std::isfinite(mm) || mm <= 0)
        return QStringLiteral("화소 간격은 0보다 커야 합니다.");
    if (mm < kMinimumMm || mm > kMaximumMm)
        return QStringLiteral("화소 간격 %1 mm는 받아들일 수 없습니다. %2 mm에서 %3 mm 사이여야 합니다.")
            .arg(mm, 0, 'g', 6)
            .arg(kMinimumMm)
            .arg(kMaximumMm);
    return {};
}

PixelSpacing fromSpacing(double rowMm, double columnMm, PixelSpacing::Source source, QString& problem)
{
    problem = spacingProblem(rowMm);
    if (problem.isEmpty())
        problem = spacingProblem(columnMm);
    // Source None is refused even with good sizes, and then `problem` stays empty, so the caller
    // gets an uncalibrated spacing with no reason.
    if (!problem.isEmpty() || source == PixelSpacing::Source::None)
        return {};
    return {rowMm, columnMm, source};
}

PixelSpacing fromKnownLength(QPointF from, QPointF to, double lengthMm, QString& problem)
{
    if (!std::isfinite(lengthMm) || lengthMm <= 0) {
        problem = QStringLiteral("기준 길이는 0보다 커야 합니다.");
        return {};
    }
    const double pixels = QLineF(from, to).length();
    if (!std::isfinite(pixels) || pixels < kShortestMarkPixels) {
        problem = QStringLiteral("기준선이 너무 짧습니다. 기준 물체의 양 끝을 표시하세요.");
        return {};
    }
    // Example: a 10 mm implant marked over 500 pixels gives 0.02 mm per pixel, used for rows and
    // columns alike.
    const double mm = lengthMm / pixels;
    return fromSpacing(mm, mm, PixelSpacing::Source::KnownLength, problem);
}

PixelSpacing fromDicomFile(const QString& path, QString& problem)
{
    // Cleared first, so a file stating no spacing returns uncalibrated with an empty problem.
    problem.clear();
    DicomSpacing stated;
    if (!readDicomSpacing(path, stated))
        return {};
    return fromSpacing(stated.rowMm, stated.columnMm,
                       stated.imager ? PixelSpacing::Source::ImagerPixelSpacing : PixelSpacing::Source::PixelSpacing,
                       problem);
}

QString sourceCaption(PixelSpacing::Source source)
{
    switch (source) {
    case PixelSpacing::Source::None:
        return QStringLiteral("보정 안 됨");
    case PixelSpacing::Source::PixelSpacing:
        return QStringLiteral("DICOM 화소 간격");
    case PixelSpacing::Source::ImagerPixelSpacing:
        return QStringLiteral("DICOM 검출기 화소 간격");
    case PixelSpacing::Source::KnownLength:
        return QStringLiteral("기준 길이");
    case PixelSpacing::Source::Device:
        return QStringLiteral("장치 기본값");
    }
    return {};
}

} // namespace ortivue::Calibration
