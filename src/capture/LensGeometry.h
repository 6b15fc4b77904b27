#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace ortivue {

// The magnifier lens: which part of the large view it shows and how it may be resized.
// All sizes are in screen pixels of the large view.
struct LensGeometry {
    // The part of the view under the lens, of the lens's size divided by the magnification
    // and centred on the lens's centre. `lens` is the lens's place and `viewTopLeft` the
    // large view's top-left corner, both in the window.
    static QRectF sourceRect(const QRectF& lens, QPointF viewTopLeft, int viewFactor);

    struct Sizes {
        QSizeF lens;
        QSizeF source;
    };
    // The lens and its source grown by the pointer's movement (the source by the movement
    // divided by the magnification), rounded; nothing when a side would be 10 or less.
    static std::optional<Sizes> resized(const Sizes& now, QPointF movement, int viewFactor);
};

} // namespace ortivue
