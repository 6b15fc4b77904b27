/*
 * Draws synthetic pictures in memory for benchmarks: a block on a ground that shift with a variant
 * number, or one flat colour.
 */
#include "GeneratedPictures.h"

#include <QImage>
#include <QPainter>

namespace ortivue::bench {

Picture cameraFrame(int width, int height, int variant)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    // 20 * variant is reduced modulo the channel range, so any variant gives valid colours;
    // variant 0 gives (40, 120, 200).
    painter.fillRect(image.rect(), QColor(40 + 20 * variant % 200, 120, qAbs(200 - 20 * variant) % 256));
    // The block's left edge moves by width/40 per variant and wraps within half the width.
    painter.fillRect(width / 5 + width / 40 * variant % (width / 2), height / 5, width * 9 / 20, height / 2,
                     QColor(240, 230, 220));
    painter.end();
    return Picture(image);
}

Picture filledPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

} // namespace ortivue::bench
