/*
 * Computes what a measurement shows and how it is stored. Lengths and angles come from its points,
 * scaled by the pixel spacing when calibrated, and captions are built from them. A text form of
 * the points and the kind is used for storage, with parsers that refuse malformed text.
 */
#include "measure/Measurement.h"

#include <QStringList>
#include <QtMath>

#include <cmath>

namespace ortivue {

namespace {

// A step between two points in millimetres (or pixels, uncalibrated).
QPointF physical(QPointF step, const PixelSpacing& spacing)
{
    // Calibrated, x scales by the column size and y by the row size: a step of (10, 4) with 0.1 mm
    // columns and 0.2 mm rows becomes (1.0, 0.8).
    if (!spacing.calibrated())
        return step;
    return {step.x() * spacing.columnMm, step.y() * spacing.rowMm};
}

double norm(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

} // namespace

bool Measurement::complete() const
{
    switch (kind) {
    case Kind::Line:
        return points.size() == 2;
    case Kind::Polyline:
        return points.size() >= 2;
    case Kind::Angle:
        return points.size() == 3;
    }
    // Reached only for a Kind value outside the three listed.
    return false;
}

double Measurement::length(const PixelSpacing& spacing) const
{
    if (kind == Kind::Angle)
        return 0;
    double total = 0;
    // Sums the segment lengths, so fewer than two points give 0. Uncalibrated points (0,0), (3,0),
    // (3,4) give 3 + 4 = 7.
    for (qsizetype i = 1; i < points.size(); ++i)
        total += norm(physical(points.at(i) - points.at(i - 1), spacing));
    return total;
}

double Measurement::angleDegrees(const PixelSpacing& spacing) const
{
    if (kind != Kind::Angle || points.size() != 3)
        return 0;
    const QPointF a = physical(points.at(0) - points.at(1), spacing);
    const QPointF b = physical(points.at(2) - points.at(1), spacing);
    // A zero-length arm has no direction, so it gives 0 instead of an undefined angle.
    if (norm(a) == 0 || norm(b) == 0)
        return 0;
    // atan2 of cross and dot keeps its accuracy near 0° and 180°, where acos does not.
    const double cross = a.x() * b.y() - a.y() * b.x();
    const double dot = a.x() * b.x() + a.y() * b.y();
    // abs(cross) keeps the result between 0 and 180 whichever way the angle was drawn. With a =
    // (1,0) and b = (0,1), cross is 1 and dot is 0, which gives 90°.
    return qRadiansToDegrees(std::atan2(std::abs(cross), dot));
}

QString Measurement::caption(const PixelSpacing& spacing) const
{
    if (kind == Kind::Angle)
        return QStringLiteral("%1°").arg(angleDegrees(spacing), 0, 'f', 1);
    if (spacing.calibrated())
        return QStringLiteral("%1 mm").arg(length(spacing), 0, 'f', 2);
    return QStringLiteral("%1 px (%2)").arg(length(spacing), 0, 'f', 1).arg(Calibration::sourceCaption(spacing.source));
}

QString Measurement::pointsText() const
{
    QStringList pairs;
    for (const QPointF& point : points)
        pairs << QStringLiteral("%1,%2").arg(point.x(), 0, 'g', 10).arg(point.y(), 0, 'g', 10);
    return pairs.join(u';');
}

bool Measurement::parsePoints(const QString& text, QList<QPointF>& points)
{
    QList<QPointF> read;
    // Empty text gives no points and true, and a trailing ';' is accepted.
    const QStringList pairs = text.split(u';', Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const QStringList xy = pair.split(u',');
        bool okX = false;
        bool okY = false;
        const double x = xy.value(0).toDouble(&okX);
        const double y = xy.value(1).toDouble(&okY);
        // A pair with an extra comma, a missing y, a non-number, an infinity or a NaN fails the
        // whole text, and `points` stays as it was because it is assigned only at the end.
        if (xy.size() != 2 || !okX || !okY || !std::isfinite(x) || !std::isfinite(y))
            return false;
        read << QPointF(x, y);
    }
    points = read;
    return true;
}

QString Measurement::kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Line:
        return QStringLiteral("line");
    case Kind::Polyline:
        return QStringLiteral("polyline");
    case Kind::Angle:
        return QStringLiteral("angle");
    }
    return {};
}

// The word must match exactly, case included. An unknown word returns false and leaves `kind`
// unchanged.
bool Measurement::kindOfWord(const QString& word, Kind& kind)
{
    for (Kind candidate : {Kind::Line, Kind::Polyline, Kind::Angle}) {
        if (kindWord(candidate) == word) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

} // namespace ortivue
