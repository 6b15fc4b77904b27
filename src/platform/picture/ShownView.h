#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/ViewRecipeApply.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace ortivue {

// The picture's pixels that cover `part` (in full-picture pixels) at `needed`: what is held
// already (a DCT-scaled decode, a stored preview), so a paint never waits for a decode;
// only a picture with nothing to show yet is decoded now. `sharp` false: a smaller view
// stands in meanwhile. `part` comes back in the pixels' own coordinates.
QImage heldPixelsCovering(const Picture& picture, QRect& part, QSize needed, bool& sharp);

// `part` of the 32-bit `pixels` without copying them: valid while `pixels` lives.
QImage borrowedPart(const QImage& pixels, const QRect& part);

// The size of the picture's pixels that cover `part` (in full-picture pixels) at `target`
// device pixels.
QSize pixelsNeededFor(const Picture& picture, const QRect& part, QSize target);

// The `part` of `pixels` scaled to `target` device pixels in one smooth (area-averaging)
// pass over 32-bit pixels; `scratch` is reused for 8- and 24-bit pixels while the part keeps
// its size.
QImage scaledView(const QImage& pixels, const QRect& part, QSize target, QImage& scratch);

// Makes, on a loading thread, the view of the whole picture at `target` device pixels that a
// holder's paint would make from the pixels held for it (scaledView() of them), and keeps it
// with the picture: the holder's first paint then copies it instead of scaling on the
// window's thread. Nothing is kept when the held pixels do not cover `target`.
void prepareFittedView(const Picture& picture, QSize target);

// What a holder shows of a picture that carries a recipe, at `target` device pixels (the
// shown orientation). The pixels under the crop are scaled, flipped and turned once and kept;
// a change of the tone steps alone (a slider being dragged) then costs one table pass over
// the shown pixels.
class ShownViewBuilder {
public:
    // `sharpen` comes back valid when a smaller view stood in for pixels of that size.
    QImage build(const Picture& picture, QSize target, QSize& sharpen);
    // The same written straight into `canvas` (32-bit) with its top left at `at`: a tone step
    // then costs one table pass from the kept geometry into the canvas, no image in between.
    // False when there is nothing to show: the canvas is left as it was.
    bool buildInto(const Picture& picture, QSize target, QImage& canvas, QPoint at, QSize& sharpen);
    // What is left of the view once its geometry is kept, when that is one table pass:
    // `geometry` (32-bit, `target` in size) through `table`. False when there is nothing to
    // show or the tone needs more than a table (sharpening).
    bool tablePass(const Picture& picture, QSize target, QSize& sharpen, QImage& geometry, ToneTable& table);

    // How often the geometry was built (the cache's effect is observable through it).
    int geometryBuilds() const { return geometryBuilds_; }

private:
    // The kept geometry for the picture at `target`, or null; `toneDone` when the tone steps
    // are in it already (an X-ray windowed on its full depth).
    const QImage& geometry(const Picture& picture, QSize target, QSize& sharpen, bool& toneDone);

    struct Key {
        qint64 pixels = 0;
        QRect part;
        QSize target;
        int rotation = 0;
        bool flipHorizontal = false;
        bool flipVertical = false;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    QImage geometry_; // 32-bit, scaled, flipped and turned: the recipe's tone steps still to come
    int geometryBuilds_ = 0;
};

} // namespace ortivue
