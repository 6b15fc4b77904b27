/*
 * Maps points and rectangles between picture pixels and box pixels through a `ViewMapping`, whose
 * `source` and `destination` rectangles are scaled onto each other separately along x and y.
 * `wholePictureView` pairs the whole picture with the place `fitRect` gives it in the box.
 * `zoomedView` maps a box rectangle back onto the picture and makes that part the new source over
 * the whole box.
 */
#include "widgets/PictureView.h"

#include <algorithm>

namespace ortivue {

QPointF ViewMapping::boxToPicture(QPointF boxPoint) const
{
    // An invalid mapping gives the null point. For example, with source 1000x500 at the origin and
    // destination (0,100) 400x200, the box point (200,200) maps with a scale of 2.5 on both axes
    // to the picture point (500,250).
    if (!isValid())
        return {};
    const double sx = source.width() / destination.width();
    const double sy = source.height() / destination.height();
    return {source.x() + (boxPoint.x() - destination.x()) * sx,
            source.y() + (boxPoint.y() - destination.y()) * sy};
}

QPointF ViewMapping::pictureToBox(QPointF picturePoint) const
{
    if (!isValid())
        return {};
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return {destination.x() + (picturePoint.x() - source.x()) * sx,
            destination.y() + (picturePoint.y() - source.y()) * sy};
}

QRectF ViewMapping::boxToPicture(const QRectF& boxRect) const
{
    // Only two corners are mapped, so `normalized()` keeps width and height positive.
    return QRectF(boxToPicture(boxRect.topLeft()), boxToPicture(boxRect.bottomRight())).normalized();
}

QRectF ViewMapping::pictureToBox(const QRectF& pictureRect) const
{
    return QRectF(pictureToBox(pictureRect.topLeft()), pictureToBox(pictureRect.bottomRight())).normalized();
}

double ViewMapping::picturePixelsPerBoxPixel() const
{
    // An invalid mapping reports 1.0.
    return isValid() ? source.width() / destination.width() : 1.0;
}

QRectF fitRect(QSizeF content, const QRectF& area, FitMode mode)
{
    if (mode == FitMode::Stretch || content.isEmpty())
        return area;
    // For example, content 1000x500 in a 400x400 area scales to 400x200 and is offset (400-200)/2
    // = 100 down.
    const QSizeF fitted = content.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - fitted.width()) / 2,
                  area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

ViewMapping wholePictureView(QSize picture, QSize box, FitMode mode)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const QRectF whole(QPointF(0, 0), QSizeF(picture));
    return {whole, fitRect(QSizeF(picture), QRectF(QPointF(0, 0), QSizeF(box)), mode)};
}

ViewMapping zoomedView(const ViewMapping& current, const QRectF& boxRect, QSize picture, QSize box)
{
    if (!current.isValid() || box.isEmpty())
        return current;
    const QRectF part = current.boxToPicture(boxRect.normalized())
                            .intersected(QRectF(QPointF(0, 0), QSizeF(picture)));
    // A part under one picture pixel on either axis, or wholly off the picture, leaves the zoom
    // unchanged.
    if (part.width() < 1 || part.height() < 1)
        return current;
    // The destination is the whole box, so the part's proportions follow the box's.
    return {part, QRectF(QPointF(0, 0), QSizeF(box))};
}

} // namespace ortivue
