#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace ortivue {

// How a whole picture is put into its box.
enum class FitMode {
    Stretch,    // fill the box, the picture's proportions follow the box
    KeepAspect, // as large as fits, centred, proportions kept
};

// Which part of a picture a box shows and where on the box it lands: `source` in picture
// pixels, `destination` in box pixels. Every mouse position, rubber band and drawing on a
// box is mapped through it.
struct ViewMapping {
    QRectF source;
    QRectF destination;

    bool isValid() const { return !source.isEmpty() && !destination.isEmpty(); }
    QPointF boxToPicture(QPointF boxPoint) const;
    QPointF pictureToBox(QPointF picturePoint) const;
    QRectF boxToPicture(const QRectF& boxRect) const;
    QRectF pictureToBox(const QRectF& pictureRect) const;
    // Picture pixels per box pixel along x (how thick one box pixel is on the picture).
    double picturePixelsPerBoxPixel() const;
};

// Where a content of `content` size lands inside `area`.
QRectF fitRect(QSizeF content, const QRectF& area, FitMode mode);

// The whole picture shown in a box of `box` size.
ViewMapping wholePictureView(QSize picture, QSize box, FitMode mode);

// Zooming: the part of the picture under `boxRect` (box pixels, mapped through `current`)
// fills the whole box. The part is clipped to the picture; an empty part keeps `current`.
ViewMapping zoomedView(const ViewMapping& current, const QRectF& boxRect, QSize picture, QSize box);

} // namespace ortivue
