#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace ortivue {

// The rectangle of `box` that a picture of `pictureSize` fills when it is scaled to fit
// and centred, keeping its aspect ratio.
QRectF fitRectKeepingAspect(QSize pictureSize, const QRectF& box);

// `image` scaled to `size` with smooth filtering. A picture many times larger than the
// target is first thinned by sampling to twice the target, which keeps the result
// smooth at a fraction of the cost for camera-sized pictures.
QImage scaledSmoothly(const QImage& image, QSize size);

} // namespace ortivue
