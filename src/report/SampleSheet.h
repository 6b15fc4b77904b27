#pragma once

#include "platform/sheet/Sheet.h"

#include <QList>

namespace ortivue {

// The four-picture report form with sample texts, Korean among them, and up to four
// pictures in its picture cells. The demo and the print checks start from it.
Sheet sampleReportSheet(const QList<Picture>& pictures);

// A camera-like test picture of the given size: a colour gradient with a few shapes.
Picture sampleCameraPicture(QSize size, int seed);

} // namespace ortivue
