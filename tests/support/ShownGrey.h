#pragma once

#include "widgets/PictureBox.h"

#include <QImage>

namespace ortivue::test {

// The mean grey level of the middle of what `box` shows on screen.
inline int shownGreyAtCentre(PictureBox& box)
{
    const QImage shown = box.grab().toImage();
    const QPoint centre = box.viewMapping().destination.center().toPoint();
    int sum = 0;
    int n = 0;
    for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
        for (int x = centre.x() - 3; x <= centre.x() + 3; ++x, ++n)
            sum += qGray(shown.pixel(x, y));
    return sum / n;
}

} // namespace ortivue::test
