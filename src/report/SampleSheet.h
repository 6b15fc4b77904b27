#pragma once

#include "platform/sheet/Sheet.h"

#include <QList>

namespace ortivue {

// A sheet shaped like the four-picture opinion report (5 columns by 38 rows, its
// widths, heights and shading) with sample texts, Korean among them, and up to four
// pictures in its picture cells. The demo and the print checks start from it.
Sheet sampleReportSheet(const QList<Picture>& pictures);

// A camera-like test picture of the given size: a colour gradient with a few shapes.
Picture sampleCameraPicture(QSize size, int seed);

} // namespace ortivue
