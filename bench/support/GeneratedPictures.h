#pragma once

#include "platform/picture/Picture.h"

#include <QColor>

namespace ortivue::bench {

// A camera-sized picture with a lighter block on a coloured ground, so that scaling and
// encoding have edges to work on; `variant` shifts colours and block so pictures differ.
Picture cameraFrame(int width = 4000, int height = 3000, int variant = 0);

// A picture of one colour.
Picture filledPicture(int width, int height, QColor colour = QColor(120, 90, 60));

} // namespace ortivue::bench
