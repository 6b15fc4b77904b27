#pragma once

#include "platform/picture/ViewRecipe.h"

#include <QImage>

#include <array>
#include <vector>

namespace ortivue {

// The tone steps of a recipe folded into one table over 8-bit values: window (for 8-bit
// samples), brightness and contrast, gamma, invert. Sharpening is not a table step.
using ToneTable = std::array<uchar, 256>;
ToneTable toneTable(const ViewRecipe& recipe);
bool isIdentityTable(const ToneTable& table);

// One pass over the pixels: every colour channel (alpha left alone) becomes table[value].
// Works in place on 8-bit grey, 24-bit and 32-bit pictures; other formats are converted to
// 32-bit first.
void applyToneTable(QImage& image, const ToneTable& table);

// `source` (32-bit) through the table into `target` (32-bit) with its top left at `at`, in the
// one pass that reads it; `target` must hold that rectangle and share its pixels with no
// other image (else the first row written copies it whole).
void mapToneInto(const QImage& source, const ToneTable& table, QImage& target, QPoint at);

// Crop, flips and rotation. `originalSize` is the size of the picture the crop was drawn on;
// when `image` is a view-sized copy of it, the crop is scaled to the copy.
QImage applyRecipeGeometry(const QImage& image, const ViewRecipe& recipe, QSize originalSize = {});

// The whole recipe on a picture's pixels (full or view-sized, see applyRecipeGeometry).
QImage applyRecipe(const QImage& image, const ViewRecipe& recipe, QSize originalSize = {});

// A 16-bit grey original (Format_Grayscale16) shown through the recipe: the window is taken
// on the full sample depth (the samples' own range when the recipe has none), then the
// remaining steps run on the 8-bit result.
QImage applyRecipeToGrey16(const QImage& grey16, const ViewRecipe& recipe);

// The table from 16-bit samples to 8-bit values for a window; without a window, the range
// of `grey16`'s samples.
std::vector<uchar> windowTable16(const QImage& grey16, const ViewRecipe& recipe);

} // namespace ortivue
