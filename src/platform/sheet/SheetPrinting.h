#pragma once

#include "platform/sheet/Sheet.h"

#include <QString>

class QPagedPaintDevice;

namespace ortivue {

// Pictures go to paper and PDF at this resolution: sharp in print, without carrying
// a camera's full pixels into every page.
inline constexpr double kPrintPictureDpi = 300;

// Prints the pages that the sheet's range kind names onto a printer or PDF writer:
// the device takes the sheet's orientation and prints edge to edge, the sheet's own
// margins placing the cells. Nothing is started on the device when the margins leave
// no room or the range names no page; the answer is then why, else empty.
QString printSheet(QPagedPaintDevice& device, const Sheet& sheet, int currentPage = 1);

// Writes the sheet's pages as a PDF on A4 paper. The file appears whole or not at all,
// and only over nothing or a regular file (refuseUnsafeOutput()); a new one is a patient
// file (kPatientFileMode).
QString writeSheetPdf(const Sheet& sheet, const QString& path, const QString& title = {});

} // namespace ortivue
