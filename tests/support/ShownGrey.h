#pragma once

#include "support/WindowPixels.h"
#include "widgets/PictureBox.h"

#include <QImage>

namespace ortivue::test {

// The mean grey level of the middle of what `box` shows on screen: its window's pixels after
// a repaint. A box off screen is read from what it would paint.
inline int shownGreyAtCentre(PictureBox& box)
{
    QImage shown = shownInWindow(box);
    qreal ratio = box.devicePixelRatioF();
    if (shown.isNull()) {
        shown = box.grab().toImage();
        ratio = shown.devicePixelRatio();
    }
    const QPoint centre = (box.viewMapping().destination.center() * ratio).toPoint();
    int sum = 0;
    int n = 0;
    for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
        for (int x = centre.x() - 3; x <= centre.x() + 3; ++x, ++n)
            sum += qGray(shown.pixel(x, y));
    return sum / n;
}

} // namespace ortivue::test
