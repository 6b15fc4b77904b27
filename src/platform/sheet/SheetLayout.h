#pragma once

#include "platform/sheet/Sheet.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace ortivue {

// One printed page: the columns and rows it shows.
struct SheetPage {
    int firstCol = 1;
    int lastCol = 0;
    int firstRow = 1;
    int lastRow = 0;
};

// A sheet laid out into pages of one paper size. All lengths are in points (1/72 inch)
// from the paper's top-left corner. Columns and rows are never split across pages: a
// page takes as many whole columns and rows as fit; one that is larger than the page
// gets a page of its own and is cut at the page's edge. Pages run down, then across.
class SheetLayout {
public:
    // `paper` is the portrait paper size; the sheet's orientation turns it.
    SheetLayout(const Sheet& sheet, QSizeF paper);

    // Empty when the sheet can be printed; else why not (margins leave no room, or the
    // sheet or its page count passes the sheet limits).
    const QString& error() const { return error_; }
    int pageCount() const { return int(pages_.size()); }
    const QList<SheetPage>& pages() const { return pages_; }
    QSizeF paperSize() const { return paper_; }
    // The printable area inside the margins.
    QRectF printableRect() const { return printable_; }

    double colHeaderHeight() const { return colHeaderHeight_; }
    double rowHeaderWidth() const { return rowHeaderWidth_; }
    // Where a cell of `page` lies on the paper.
    QRectF cellRect(const SheetPage& page, int row, int col) const;

private:
    // The length from `from` to `to` (exclusive) along rows or columns.
    double offset(const QList<double>& starts, int first, int from, int to, double (Sheet::*sizeOf)(int) const) const;

    const Sheet& sheet_;
    QSizeF paper_;
    QRectF printable_;
    double colHeaderHeight_ = 0;
    double rowHeaderWidth_ = 0;
    QList<SheetPage> pages_;
    QString error_;
    int firstCol_ = 1;
    int firstRow_ = 1;
    QList<double> colStart_; // running sums of the printed columns' widths
    QList<double> rowStart_; // and of the printed rows' heights
};

// A4 in points, the paper of a PDF written without a printer.
inline constexpr QSizeF kA4Points(595.28, 841.89);

// The cells that print: the selected block for range kind 1, else the whole sheet
// (up to the last data cell when "data cells only" is on).
SheetBlock printedCells(const Sheet& sheet);

// The page numbers (from 1) that the sheet's range kind prints, or an empty list with
// `error` set when the range names no page of the layout.
QList<int> pagesToPrint(const SheetPrintSettings& print, int pageCount, int currentPage, QString& error);

// The number of pages a print of the sheet gives on `paper` with its current range
// (0 when the margins leave no room or the range names no page).
int printedPageCount(const Sheet& sheet, QSizeF paper = kA4Points, int currentPage = 1);

} // namespace ortivue
