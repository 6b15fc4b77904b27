#pragma once

#include "platform/sheet/Sheet.h"

#include <QString>

namespace ortivue {

// What a sheet may hold. The workstation's own sheets are a page or two of forms; these
// bounds leave them far behind while keeping a damaged or hostile sheet file from
// costing minutes and gigabytes: every loop over rows, columns, cells, text or pages
// ends early and cheaply.
namespace SheetLimits {
inline constexpr int kRows = 10000;
inline constexpr int kCols = 256;
inline constexpr qint64 kCells = 100000;         // rows times columns of the sheet and of a printed block
inline constexpr double kColWidth = 255;         // characters
inline constexpr double kRowHeight = 1440;       // points: 20 inches, taller than any paper
inline constexpr double kFontSize = 409;         // points
inline constexpr qsizetype kTextLength = 100000; // characters in one cell
inline constexpr int kPages = 500;
inline constexpr qint64 kFileBytes = qint64(64) << 20;
} // namespace SheetLimits

// Why the sheet passes one of the limits, in Korean, or empty when it keeps to all of
// them. The page count needs a layout and is checked there.
QString sheetLimitFault(const Sheet& sheet);

} // namespace ortivue
