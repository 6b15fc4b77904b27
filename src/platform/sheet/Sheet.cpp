/*
 * Stores a sheet's cells in a map keyed by (row, column) and tracks the sheet size, which grows
 * whenever a cell is written.
 */
#include "platform/sheet/Sheet.h"

namespace ortivue {

int Sheet::dataColCount() const
{
    int last = 0;
    // Only cells holding text or a picture count; a cell with nothing but shading or a border does
    // not.
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        if (it->holdsData())
            last = qMax(last, it.key().second);
    }
    return last;
}

int Sheet::dataRowCount() const
{
    int last = 0;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        if (it->holdsData())
            last = qMax(last, it.key().first);
    }
    return last;
}

const SheetCell& Sheet::cell(int row, int col) const
{
    // A missing cell reads as this shared empty cell, so reading never inserts one.
    static const SheetCell empty;
    const auto it = cells_.constFind({row, col});
    return it == cells_.cend() ? empty : *it;
}

SheetCell& Sheet::cellAt(int row, int col)
{
    grow(row, col);
    // The size grows before the cell is made, so writing (5, 3) makes maxRows at least 5.
    return cells_[{row, col}];
}

void Sheet::setText(int row, int col, const QString& text)
{
    cellAt(row, col).text = text;
}

void Sheet::setPicture(int row, int col, const Picture& picture)
{
    cellAt(row, col).picture = picture;
}

void Sheet::clearCell(int row, int col)
{
    // The sheet size is not shrunk.
    cells_.remove({row, col});
}

void Sheet::grow(int row, int col)
{
    maxRows_ = qMax(maxRows_, row);
    maxCols_ = qMax(maxCols_, col);
}

} // namespace ortivue
