/*
 * Fits a picture's rectangle into a box, and scales pixels smoothly with a cheap first shrink for
 * large sources.
 */
#include "platform/picture/PictureScaling.h"

namespace ortivue {

QRectF fitRectKeepingAspect(QSize pictureSize, const QRectF& box)
{
    if (pictureSize.isEmpty() || box.isEmpty())
        return {};
    // The smaller ratio wins: 4000 x 3000 into 800 x 800 scales by 0.2 to 800 x 600, 100 down.
    const double scale = qMin(box.width() / pictureSize.width(), box.height() / pictureSize.height());
    const QSizeF fitted(pictureSize.width() * scale, pictureSize.height() * scale);
    return QRectF(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
}

QImage scaledSmoothly(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    if (image.size() == size)
        return image;
    QImage source = image;
    // 4000 x 3000 to 500 x 300 first samples to 1000 x 600.
    if (source.width() > 4 * size.width() && source.height() > 4 * size.height())
        source = source.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ortivue
