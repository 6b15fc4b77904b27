#pragma once

#include "platform/picture/Picture.h"

namespace ortivue {

// The picture effects of the effects menu. Each works in place on the picture's pixels
// (a copy sharing the pixels is detached first, so other holders keep theirs) and does
// nothing to an empty picture.

// Top row becomes the bottom row.
void flipPicture(Picture& picture);
// Left column becomes the right column.
void mirrorPicture(Picture& picture);
// Grey levels: the picture becomes an 8-bit grey picture of its luminance.
void greyPicture(Picture& picture);
// Negative: every channel c becomes 255 - c.
void invertPicture(Picture& picture);
// Sharpens edges. Strength 100 is the menu's setting; 0 leaves the picture as it is,
// larger values up to 1000 sharpen harder, negative ones down to -100 soften.
void sharpenPicture(Picture& picture, int strength = 100);
// Relief look, lit from one of eight compass points: direction 0 north, 1 north-east,
// 2 east ... 7 north-west (taken modulo 8). Depth 0..1000 scales the relief; the menu
// uses direction 1 and depth 500. The flat parts become mid grey.
void embossPicture(Picture& picture, int direction = 1, int depth = 500);

} // namespace ortivue
