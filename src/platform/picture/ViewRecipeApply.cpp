/*
 * Applies a ViewRecipe to images. Tone steps are folded into a 256-entry byte table: window first,
 * then brightness and contrast, gamma and invert. That table maps 8-bit, 24-bit or 32-bit rows,
 * either in place, into a new image, or into a canvas through three shifted word tables. Geometry
 * is crop, flips, then turn, and sharpening comes last. 16-bit grey is windowed through a
 * 65536-entry table straight to 8-bit before the remaining steps.
 */
#include "platform/picture/ViewRecipeApply.h"

#include "platform/picture/PictureEffects.h"

#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace ortivue {

namespace {

double windowed(double value, int centre, int width, double outMax)
{
    // Maps centre ± width/2 onto 0..outMax: centre 128, width 64 gives low 96, and 112 maps to
    // 16/64*255 = 63.75. The caller clamps the result.
    const double low = centre - width / 2.0;
    return (value - low) / width * outMax;
}

uchar toByte(double value)
{
    // Rounds to nearest and clamps, so values out of range become 0 or 255 rather than wrapping.
    return uchar(std::clamp(std::lround(value), 0L, 255L));
}

// Brightness, contrast, gamma and invert on a value already in 0..255.
double laterTone(double value, const ViewRecipe& recipe)
{
    // The clamp also bounds windowed values, which can fall outside 0..255 before the later steps.
    value = std::clamp(value, 0.0, 255.0);
    if (recipe.contrast != 0 || recipe.brightness != 0)
        value = (value - 127.5) * (100 + recipe.contrast) / 100.0 + 127.5 + recipe.brightness * 2.55;
    value = std::clamp(value, 0.0, 255.0);
    if (recipe.gamma != 1.0 && recipe.gamma > 0)
        value = 255.0 * std::pow(value / 255.0, 1.0 / recipe.gamma);
    if (recipe.invert)
        value = 255.0 - value;
    return value;
}

void mapBytes(const uchar* __restrict in, uchar* __restrict out, qsizetype count, const uchar* __restrict table)
{
    for (qsizetype i = 0; i < count; ++i)
        out[i] = table[in[i]];
}

void mapPixels32(const uchar* __restrict in, uchar* __restrict out, int width, const uchar* __restrict table)
{
    for (int x = 0; x < width; ++x) {
        // The first three bytes of each pixel go through the table; the fourth is copied
        // unchanged.
        out[0] = table[in[0]];
        out[1] = table[in[1]];
        out[2] = table[in[2]];
        out[3] = in[3];
        in += 4;
        out += 4;
    }
}

// The loop stays scalar: vectorized, its three lookups per word become lane-by-lane moves in
// and out of vector registers, which made the pass a third slower than plain lookups.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void mapWordRow(const quint32* __restrict in, quint32* __restrict out, int width, const quint32* __restrict low,
                const quint32* __restrict middle, const quint32* __restrict high)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        // The top byte is kept by the mask, and each lower byte comes from its own pre-shifted
        // table, so one or joins them.
        out[x] = (p & 0xff000000u) | high[(p >> 16) & 0xff] | middle[(p >> 8) & 0xff] | low[p & 0xff];
    }
}

bool isPlainFormat(QImage::Format format)
{
    // The formats whose bytes are all samples (grey, RGB888) or that are 32 bits per pixel;
    // mapImage handles only these.
    switch (format) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Maps `source` into `target` (same size and format) row by row; both may be one image.
void mapImage(const QImage& source, QImage& target, const ToneTable& table)
{
    const int width = source.width();
    const bool fourBytes = source.depth() == 32;
    // For 8-bit and 24-bit rows, every sample byte goes through the table; any padding after the
    // row is not touched.
    const qsizetype rowBytes = qsizetype(width) * (source.depth() / 8);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* out = target.scanLine(y);
        if (fourBytes)
            mapPixels32(in, out, width, table.data());
        else
            mapBytes(in, out, rowBytes, table.data());
    }
}

QImage sharpened(QImage image, int strength)
{
    // Wraps the image in a Picture so the effects' sharpenPicture() can be used.
    Picture picture(std::move(image));
    sharpenPicture(picture, strength);
    return picture.image();
}

} // namespace

ToneTable toneTable(const ViewRecipe& recipe)
{
    // An identity recipe gives the table v→v, which isIdentityTable() detects so the tone pass can
    // be skipped.
    ToneTable table{};
    for (int v = 0; v < 256; ++v) {
        double value = v;
        if (recipe.hasWindow())
            value = windowed(v, recipe.windowCentre, recipe.windowWidth, 255.0);
        table[size_t(v)] = toByte(laterTone(value, recipe));
    }
    return table;
}

bool isIdentityTable(const ToneTable& table)
{
    for (int v = 0; v < 256; ++v)
        if (table[size_t(v)] != v)
            return false;
    return true;
}

void applyToneTable(QImage& image, const ToneTable& table)
{
    if (image.isNull())
        return;
    // Other formats are first converted to ARGB32 or RGB32, keeping any alpha, so mapImage sees a
    // format it can handle.
    if (!isPlainFormat(image.format()))
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    mapImage(image, image, table);
}

void mapToneInto(const QImage& source, const ToneTable& table, QImage& target, QPoint at)
{
    // One table per colour byte, already shifted to its place: a pixel is three lookups and
    // an or, read and written as one word.
    std::array<quint32, 256> low{}, middle{}, high{};
    // The caller must ensure that `source` is 32-bit and that `target` is 32-bit and holds
    // `source` at `at`; no bounds are checked here.
    for (int v = 0; v < 256; ++v) {
        low[size_t(v)] = table[size_t(v)];
        middle[size_t(v)] = quint32(table[size_t(v)]) << 8;
        high[size_t(v)] = quint32(table[size_t(v)]) << 16;
    }
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y)
        mapWordRow(reinterpret_cast<const quint32*>(source.constScanLine(y)),
                   reinterpret_cast<quint32*>(target.scanLine(at.y() + y)) + at.x(), width, low.data(), middle.data(),
                   high.data());
}

QImage applyRecipeGeometry(const QImage& image, const ViewRecipe& recipe, QSize originalSize)
{
    // A null image or a recipe without geometry comes back as it is, with no copy.
    if (image.isNull() || !recipe.changesGeometry())
        return image;
    QImage shown = image;
    if (!recipe.crop.isEmpty()) {
        QRect crop = recipe.crop;
        // A crop given for the original is scaled to a smaller image: original 4000x3000, image
        // 1000x750, crop (400,300,800,600) becomes (100,75,200,150), at least one pixel each way.
        if (originalSize.isValid() && originalSize != image.size()) {
            const double sx = double(image.width()) / originalSize.width();
            const double sy = double(image.height()) / originalSize.height();
            crop = QRect(int(std::floor(crop.x() * sx)), int(std::floor(crop.y() * sy)),
                         std::max(1, int(std::lround(crop.width() * sx))),
                         std::max(1, int(std::lround(crop.height() * sy))));
        }
        // The intersection keeps the copy inside the image.
        shown = shown.copy(crop.intersected(shown.rect()));
    }
    if (recipe.flipHorizontal || recipe.flipVertical)
        shown = shown.mirrored(recipe.flipHorizontal, recipe.flipVertical);
    if (recipe.rotation != 0)
        shown = shown.transformed(QTransform().rotate(recipe.rotation));
    return shown;
}

QImage applyRecipe(const QImage& image, const ViewRecipe& recipe, QSize originalSize)
{
    // The order is geometry, then the tone table, then sharpening.
    if (image.isNull() || recipe.isIdentity())
        return image;
    QImage shown = applyRecipeGeometry(image, recipe, originalSize);
    const ToneTable table = toneTable(recipe);
    if (!isIdentityTable(table)) {
        if (!isPlainFormat(shown.format()))
            shown = shown.convertToFormat(shown.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // Written into a fresh image in the same pass that reads, so a shared source is never
        // copied first.
        QImage mapped(shown.size(), shown.format());
        // When the new image cannot be allocated, the view comes back with its geometry only.
        if (mapped.isNull())
            return shown;
        mapImage(shown, mapped, table);
        shown = std::move(mapped);
    }
    if (recipe.sharpen > 0)
        shown = sharpened(std::move(shown), recipe.sharpen);
    return shown;
}

std::vector<uchar> windowTable16(const QImage& grey16, const ViewRecipe& recipe)
{
    std::vector<uchar> table(65536);
    if (recipe.hasWindow()) {
        // With a window set, every possible 16-bit sample gets its byte, so the pixels need not be
        // scanned.
        for (int v = 0; v < 65536; ++v)
            table[size_t(v)] = toByte(windowed(v, recipe.windowCentre, recipe.windowWidth, 255.0));
        return table;
    }
    // The lowest sample becomes black and the highest white.
    int low = 65535;
    int high = 0;
    for (int y = 0; y < grey16.height(); ++y) {
        const auto* row = reinterpret_cast<const quint16*>(grey16.constScanLine(y));
        for (int x = 0; x < grey16.width(); ++x) {
            low = std::min<int>(low, row[x]);
            high = std::max<int>(high, row[x]);
        }
    }
    // Without a window, the range is auto-stretched: low 1000 and high 3000 give a span of 2000,
    // so 2000 maps to 127.5 and rounds to 128. With a flat or empty image the span is 1.
    const double span = std::max(1, high - low);
    for (int v = 0; v < 65536; ++v)
        table[size_t(v)] = toByte((v - low) / span * 255.0);
    return table;
}

QImage applyRecipeToGrey16(const QImage& grey16, const ViewRecipe& recipe)
{
    // Only Grayscale16 is accepted; any other input gives a null image.
    if (grey16.isNull() || grey16.format() != QImage::Format_Grayscale16)
        return {};
    const std::vector<uchar> window = windowTable16(grey16, recipe);
    ViewRecipe later = recipe;
    later.windowCentre = 0;
    later.windowWidth = 0;
    // The window is cleared so the tone table adds only brightness, contrast, gamma and invert
    // after the 16-bit window.
    const ToneTable tone = toneTable(later);
    uchar combined[65536];
    // Folds both tables into one, so each pixel takes a single lookup.
    for (int v = 0; v < 65536; ++v)
        combined[v] = tone[window[size_t(v)]];
    QImage grey8(grey16.size(), QImage::Format_Grayscale8);
    if (grey8.isNull())
        return {};
    for (int y = 0; y < grey16.height(); ++y) {
        const auto* in = reinterpret_cast<const quint16*>(grey16.constScanLine(y));
        uchar* out = grey8.scanLine(y);
        for (int x = 0; x < grey16.width(); ++x)
            out[x] = combined[in[x]];
    }
    // Tone is cleared because it is already in the bytes; applyRecipe would otherwise apply it
    // again.
    later.brightness = later.contrast = 0;
    later.gamma = 1.0;
    later.invert = false;
    // Only geometry and sharpening remain.
    return applyRecipe(grey8, later);
}

} // namespace ortivue
