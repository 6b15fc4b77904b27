#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cmath>

namespace ortivue {

// Positions and sizes of the windows are laid out in twips (1/1440 inch). They become
// pixels at a fixed 15 twips per pixel, before Qt's own high-DPI scaling; every
// conversion goes through these helpers so that the rounding is the same everywhere.
inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

inline double twipsToPixelsF(double twips) { return twips / kTwipsPerPixel; }
inline double pixelsToTwipsF(double pixels) { return pixels * kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

inline QRect twipsRect(const QRect& twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace ortivue
