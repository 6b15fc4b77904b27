/*
 * Checks a sheet against SheetLimits and answers the first fault as text, or empty. The checks run
 * cheapest first: the sheet's size, the block when a block prints, the stored column widths and
 * row heights, the default font size, then each cell's font size, text length and shade.
 */
#include "platform/sheet/SheetLimits.h"

#include "platform/sheet/SheetLayout.h"

namespace ortivue {

namespace {

template <typename Number> bool within(Number value, Number low, Number high)
{
    return value >= low && value <= high; // false for NaN as well
}

QString sizeFault(const QMap<int, double>& sizes, int lastIndex, double largest, const QString& what)
{
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        // Only explicitly stored sizes are in the map; each key must name a column or row within
        // the limits and each size lie from 0 to `largest`, so a column width of 300 fails against
        // 255.
        if (!within(it.key(), 1, lastIndex) || !within(it.value(), 0.0, largest))
            return QStringLiteral("%1 %2의 크기 %3이(가) 한도(0~%4)를 벗어났습니다")
                .arg(what)
                .arg(it.key())
                .arg(it.value())
                .arg(largest);
    }
    return {};
}

} // namespace

QString sheetLimitFault(const Sheet& sheet)
{
    using namespace SheetLimits;
    // The cell count is multiplied in 64 bits, so 10000 rows by 256 columns cannot overflow before
    // the comparison.
    if (sheet.maxRows() > kRows || sheet.maxCols() > kCols || qint64(sheet.maxRows()) * sheet.maxCols() > kCells)
        return QStringLiteral("시트가 너무 큽니다 (%1행 %2열; 한도 %3행, %4열, 모두 %5셀)")
            .arg(sheet.maxRows())
            .arg(sheet.maxCols())
            .arg(kRows)
            .arg(kCols)
            .arg(kCells);
    if (sheet.print.range == SheetPrintSettings::SelectedBlock) {
        const SheetBlock b = printedCells(sheet);
        // The bounds come first in the same condition, so the width and height taken after them
        // are small and their 64-bit product cannot overflow.
        if (b.col < 1 || b.row < 1 || b.col2 > kCols || b.row2 > kRows ||
            qint64(b.col2 - b.col + 1) * (b.row2 - b.row + 1) > kCells)
            return QStringLiteral("인쇄할 블록이 한도를 벗어났습니다 (%1행 %2열, 모두 %3셀까지)")
                .arg(kRows)
                .arg(kCols)
                .arg(kCells);
    }
    if (QString fault = sizeFault(sheet.colWidths(), kCols, kColWidth, QStringLiteral("열")); !fault.isEmpty())
        return fault;
    if (QString fault = sizeFault(sheet.rowHeights(), kRows, kRowHeight, QStringLiteral("행")); !fault.isEmpty())
        return fault;
    if (!within(sheet.defaultFontSize(), 0.0, kFontSize))
        return QStringLiteral("기본 글자 크기가 한도(%1포인트)를 벗어났습니다").arg(kFontSize);
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it) {
        const auto [row, col] = it.key();
        if (!within(it->fontSize, 0.0, kFontSize))
            return QStringLiteral("(%1, %2) 셀의 글자 크기가 한도(%3포인트)를 벗어났습니다")
                .arg(row)
                .arg(col)
                .arg(kFontSize);
        if (it->text.size() > kTextLength)
            return QStringLiteral("(%1, %2) 셀의 글이 너무 깁니다 (%3자, 한도 %4자)")
                .arg(row)
                .arg(col)
                .arg(it->text.size())
                .arg(kTextLength);
        // -1 is allowed, the value the painter takes as no fill; 0 to 255 is the grey level it
        // fills with.
        if (!within(it->shade, -1, 255))
            return QStringLiteral("(%1, %2) 셀의 음영이 잘못되었습니다").arg(row).arg(col);
    }
    return {};
}

} // namespace ortivue
