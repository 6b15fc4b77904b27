/*
 * Builds a sheet whose rows 1 to `pages` are each 700 high and labelled in column 1.
 */
#include "PagedSheet.h"

namespace ortivue::test {

Sheet sheetOfPages(int pages)
{
    Sheet sheet(2, pages);
    for (int r = 1; r <= pages; ++r) {
        sheet.setRowHeight(r, 700);
        sheet.setText(r, 1, QStringLiteral("쪽 %1 page").arg(r));
    }
    return sheet;
}

} // namespace ortivue::test
