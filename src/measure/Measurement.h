#pragma once

#include "measure/Calibration.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace ortivue {

// A measurement drawn on a picture: points in the picture's own pixel coordinates (centres of
// pixels at whole numbers), kept beside the picture and never drawn into it.
struct Measurement {
    enum class Kind { Line, Polyline, Angle };
    Kind kind = Kind::Line;
    QList<QPointF> points;

    // A line has two points, a polyline at least two, an angle three (the vertex second).
    bool complete() const;
    // Length along the points in millimetres with `spacing`, else in pixels. Angles have none.
    double length(const PixelSpacing& spacing) const;
    // The angle at the vertex in degrees, 0 to 180, measured in millimetres when calibrated
    // (pixels that are not square change angles too).
    double angleDegrees(const PixelSpacing& spacing) const;
    // As the picture shows it: "12.34 mm", "123.4 px (보정 안 됨)", "87.5°".
    QString caption(const PixelSpacing& spacing) const;

    // The points as stored: "x,y;x,y;..."; and back, false for text that is not such a list.
    QString pointsText() const;
    static bool parsePoints(const QString& text, QList<QPointF>& points);
    static QString kindWord(Kind kind);
    static bool kindOfWord(const QString& word, Kind& kind);
};

} // namespace ortivue
