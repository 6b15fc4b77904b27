/*
 * Computes the magnifier lens's source rectangle and its resizing. The source is the lens scaled
 * by 100/viewFactor about its centre, and resizing moves the source by the pointer movement times
 * that same ratio.
 */
#include "capture/LensGeometry.h"

#include <cmath>

namespace ortivue {

QRectF LensGeometry::sourceRect(const QRectF& lens, QPointF viewTopLeft, int viewFactor)
{
    // With viewFactor 200 the ratio is 0.5. A lens 100 wide at x 300, over a view starting at x
    // 50, gives left 250 + 25 = 275 and width 50.
    const double ratio = 100.0 / viewFactor;
    const double left = lens.left() - viewTopLeft.x() + (lens.width() / 2) * (1 - ratio);
    const double top = lens.top() - viewTopLeft.y() + (lens.height() / 2) * (1 - ratio);
    return QRectF(left, top, lens.width() * ratio, lens.height() * ratio);
}

std::optional<LensGeometry::Sizes> LensGeometry::resized(const Sizes& now, QPointF movement, int viewFactor)
{
    const double ratio = 100.0 / viewFactor;
    const Sizes next{
        QSizeF(std::round(now.lens.width() + movement.x()), std::round(now.lens.height() + movement.y())),
        QSizeF(std::round(now.source.width() + movement.x() * ratio),
               std::round(now.source.height() + movement.y() * ratio)),
    };
    // Every side of both the lens and the source must stay above 10.
    if (next.lens.width() <= 10 || next.lens.height() <= 10 || next.source.width() <= 10
        || next.source.height() <= 10)
        return std::nullopt;
    return next;
}

} // namespace ortivue
