/*
 * Turns a picture's held pixels into the view a holder paints. heldPixelsCovering() picks pixels
 * that are already decoded and maps a part into their coordinates. scaledView() and
 * prepareFittedView() use it for a plain fitted view. ShownViewBuilder crops, scales, flips and
 * turns once, and keeps that result under a key of source, part, size and turns. It then adds the
 * tone steps with applyRecipe() or with one table pass, so a change to the tone alone reuses the
 * kept image.
 */
#include "platform/picture/ShownView.h"

#include "platform/picture/ViewRecipeApply.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ortivue {

namespace {

QImage as32Bit(const QImage& image)
{
    // The three 32-bit formats come back as they are, with no copy; any other format becomes
    // RGB32.
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
        format == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

ViewRecipe toneSteps(const ViewRecipe& recipe)
{
    // Geometry is cleared because the kept geometry is already cropped, flipped and turned;
    // applying it again would crop or turn twice.
    ViewRecipe tone = recipe;
    tone.rotation = 0;
    tone.flipHorizontal = tone.flipVertical = false;
    tone.crop = QRect();
    return tone;
}

// `part` of 8- or 24-bit `pixels` as 32-bit pixels in `scratch`, which is reused while the
// part keeps its size.
const QImage& convertedPart(const QImage& pixels, const QRect& part, QImage& scratch)
{
    // The buffer is reallocated only when the part's size changes, so repeated paints at one size
    // reuse it.
    if (scratch.size() != part.size() || scratch.format() != QImage::Format_RGB32)
        scratch = QImage(part.size(), QImage::Format_RGB32);
    const bool grey = pixels.format() == QImage::Format_Grayscale8;
    const bool colour = pixels.format() == QImage::Format_RGB888;
    for (int y = 0; y < part.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(y));
        const uchar* in = pixels.constScanLine(part.top() + y);
        if (grey) {
            in += part.left();
            for (int x = 0; x < part.width(); ++x)
                out[x] = qRgb(in[x], in[x], in[x]);
        } else if (colour) {
            in += size_t(part.left()) * 3;
            for (int x = 0; x < part.width(); ++x, in += 3)
                out[x] = qRgb(in[0], in[1], in[2]);
        } else {
            // Formats other than grey and RGB888 fall back to pixel(), one call per pixel.
            for (int x = 0; x < part.width(); ++x)
                out[x] = pixels.pixel(part.left() + x, part.top() + y);
        }
    }
    return scratch;
}

} // namespace

QImage borrowedPart(const QImage& pixels, const QRect& part)
{
    // Points at the part's top-left byte, taking four bytes per pixel, and keeps the source's
    // bytes per line so each row of the part starts where it does in the source.
    return QImage(pixels.constScanLine(part.top()) + size_t(part.left()) * 4, part.width(), part.height(),
                  pixels.bytesPerLine(), pixels.format());
}

QSize pixelsNeededFor(const Picture& picture, const QRect& part, QSize target)
{
    const QSize full = picture.size();
    // Scales the full size by the target-to-part ratio, rounding up: a 4000x3000 picture with part
    // 1000x750 and target 800x600 needs 3200x2400, so the part alone reaches 800x600.
    return {int(std::ceil(double(full.width()) * target.width() / part.width())),
            int(std::ceil(double(full.height()) * target.height() / part.height()))};
}

QImage scaledView(const QImage& pixels, const QRect& part, QSize target, QImage& scratch)
{
    const bool thirtyTwoBit = pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32
                              || pixels.format() == QImage::Format_ARGB32_Premultiplied;
    if (thirtyTwoBit)
        return borrowedPart(pixels, part).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return convertedPart(pixels, part, scratch).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void prepareFittedView(const Picture& picture, QSize target)
{
    if (!picture.holdsPicture() || target.isEmpty())
        return;
    // As the holder's paint takes them: the whole picture, from what is held for `target`.
    QRect part(QPoint(), picture.size());
    bool sharp = true;
    // `part` comes back in the held pixels' coordinates. Only when it equals their whole rectangle
    // do they cover the whole picture as the paint would take it.
    const QImage pixels = heldPixelsCovering(picture, part, pixelsNeededFor(picture, part, target), sharp);
    // Pixels standing in for a sharper view are replaced at that paint anyway.
    if (!sharp || pixels.isNull() || part.isEmpty() || part != pixels.rect())
        return;
    QImage scratch;
    picture.keepFittedView(scaledView(pixels, part, target, scratch), pixels.cacheKey());
}

QImage heldPixelsCovering(const Picture& picture, QRect& part, QSize needed, bool& sharp)
{
    // Held pixels are tried first. Only when none are ready is the picture decoded at `needed`,
    // and that decode counts as sharp.
    QImage pixels = picture.readyViewImage(needed, sharp);
    if (pixels.isNull()) {
        pixels = picture.viewImage(needed);
        sharp = true;
    }
    const QSize full = picture.size();
    // Smaller pixels shrink `part` by the same ratio: full 4000x3000, pixels 1000x750, part
    // (400,300,800,600) becomes (100,75,200,150). toAlignedRect rounds outward, and the
    // intersection keeps the part inside the pixels.
    if (!pixels.isNull() && pixels.size() != full) {
        const double sx = double(pixels.width()) / full.width();
        const double sy = double(pixels.height()) / full.height();
        part = QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy)
                   .toAlignedRect()
                   .intersected(pixels.rect());
    }
    return pixels;
}

const QImage& ShownViewBuilder::geometry(const Picture& picture, QSize target, QSize& sharpen, bool& toneDone)
{
    // Returned by reference whenever there is nothing to show.
    static const QImage none;
    sharpen = QSize();
    toneDone = false;
    if (!picture.holdsPicture() || target.isEmpty())
        return none;
    const ViewRecipe& recipe = picture.recipe();
    QSize oriented = target;
    // Scaling comes before the turn, so a quarter turn scales to the transposed target: 600x800 at
    // rotation 90 is scaled to 800x600, then turned.
    if (recipe.rotation == 90 || recipe.rotation == 270)
        oriented.transpose();
    const QSize full = picture.size();
    const QRect crop = recipe.crop.isEmpty() || !cropFits(recipe, full) ? QRect(QPoint(), full) : recipe.crop;

    QImage source;
    QRect part = crop;
    // The 16-bit original is windowed and toned into full-size 8-bit grey, so `part` stays the
    // crop in full-picture coordinates.
    toneDone = picture.usesDeepOriginal() && recipe.hasWindow();
    if (toneDone) {
        // An X-ray windowed on its full depth: the window changes the samples before scaling.
        source = applyRecipeToGrey16(picture.deepOriginal(), toneSteps(recipe));
    } else {
        const QSize needed(int(std::ceil(double(full.width()) * oriented.width() / crop.width())),
                           int(std::ceil(double(full.height()) * oriented.height() / crop.height())));
        bool sharp = true;
        source = heldPixelsCovering(picture, part, needed, sharp);
        // The smaller view is still shown; `sharpen` tells the caller which size to ask for.
        if (!sharp)
            sharpen = needed;
    }
    if (source.isNull() || part.isEmpty())
        return none;

    // The tone steps are left out of the key, so a tone change alone keeps the geometry.
    const Key key{source.cacheKey(), part, target, recipe.rotation, recipe.flipHorizontal, recipe.flipVertical};
    if (!(key == key_) || geometry_.isNull()) {
        ViewRecipe turns;
        turns.rotation = recipe.rotation;
        turns.flipHorizontal = recipe.flipHorizontal;
        turns.flipVertical = recipe.flipVertical;
        const QImage scaled =
            as32Bit(source.copy(part)).scaled(oriented, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        geometry_ = as32Bit(applyRecipeGeometry(scaled, turns));
        key_ = key;
        ++geometryBuilds_;
    }
    return geometry_;
}

QImage ShownViewBuilder::build(const Picture& picture, QSize target, QSize& sharpen)
{
    bool toneDone = false;
    const QImage& shown = geometry(picture, target, sharpen, toneDone);
    if (shown.isNull() || toneDone)
        return shown;
    // The tone steps are applied to a new image; the kept geometry stays untouched for the next
    // call.
    return applyRecipe(shown, toneSteps(picture.recipe()));
}

bool ShownViewBuilder::tablePass(const Picture& picture, QSize target, QSize& sharpen, QImage& geometry,
                                 ToneTable& table)
{
    bool toneDone = false;
    const QImage& shown = this->geometry(picture, target, sharpen, toneDone);
    const ViewRecipe tone = toneSteps(picture.recipe());
    // Sharpening cannot be a table. In the windowed path, applyRecipeToGrey16 has already
    // sharpened, so only the other path is turned away.
    if (shown.isNull() || shown.format() != QImage::Format_RGB32 || (!toneDone && tone.sharpen > 0))
        return false;
    geometry = shown;
    // An X-ray windowed on its full depth has its tone in the geometry already.
    table = toneDone ? toneTable(ViewRecipe()) : toneTable(tone);
    return true;
}

bool ShownViewBuilder::buildInto(const Picture& picture, QSize target, QImage& canvas, QPoint at, QSize& sharpen)
{
    QImage shown;
    ToneTable table;
    const bool canvasFits =
        canvas.format() == QImage::Format_RGB32 || canvas.format() == QImage::Format_ARGB32_Premultiplied;
    // The fast path also needs a 32-bit canvas and the whole view inside it; otherwise the view is
    // painted with QPainter.
    if (tablePass(picture, target, sharpen, shown, table) && canvasFits &&
        canvas.rect().contains(QRect(at, shown.size()))) {
        mapToneInto(shown, table, canvas, at);
        return true;
    }
    bool toneDone = false;
    // With an unchanged key, this second call returns the kept geometry without rebuilding it.
    const QImage& kept = geometry(picture, target, sharpen, toneDone);
    if (kept.isNull())
        return false;
    QPainter painter(&canvas);
    painter.drawImage(at, toneDone ? kept : applyRecipe(kept, toneSteps(picture.recipe())));
    return true;
}

} // namespace ortivue
