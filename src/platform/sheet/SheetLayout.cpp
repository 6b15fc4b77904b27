/*
 * Lays a sheet out into printed pages and answers which of them a print takes. The constructor
 * turns the paper, takes margins and headers off it, checks the room and the sheet limits, then
 * splits the printed columns and rows into bands and makes one page per pair. Running sums of the
 * printed sizes let cellRect place a cell by one subtraction. The layout holds a reference to the
 * sheet, which must outlive it.
 */
#include "platform/sheet/SheetLayout.h"

#include "platform/sheet/SheetLimits.h"

namespace ortivue {

namespace {

// Margins are kept in twips, twenty to the point: a margin of 720 is 36 points, half an inch.
constexpr double kPointsPerTwip = 1.0 / 20;
constexpr double kRowHeaderChars = 5;

// Splits `first..last` into runs whose sizes add up to at most `room`.
template <typename SizeOf> QList<QPair<int, int>> bands(int first, int last, double room, SizeOf sizeOf)
{
    QList<QPair<int, int>> out;
    int start = first;
    double used = 0;
    for (qint64 i = first; i <= last; ++i) { // wide, so a last of INT_MAX still ends
        const double size = sizeOf(int(i));
        // `i > start` always lets the first size of a run in, even one that alone passes `room`,
        // so a run is never empty. With sizes 10, 20, 15 and room 30 the runs are the first two,
        // then the third.
        if (i > start && used + size > room) {
            out.append({start, int(i - 1)});
            start = int(i);
            used = 0;
        }
        used += size;
    }
    if (start <= last)
        out.append({start, last});
    return out;
}

// The running sums of the sizes of `first..last`, from 0 before `first` to the total
// after `last`.
template <typename SizeOf> QList<double> runningStarts(int first, int last, SizeOf sizeOf)
{
    QList<double> starts;
    if (last < first)
        return starts;
    // One entry more than the count: starts[k] is the sum of the first k sizes, so sizes 10 and 20
    // give 0, 10, 30.
    starts.reserve(qsizetype(last) - first + 2);
    double sum = 0;
    starts.append(sum);
    for (qint64 i = first; i <= last; ++i)
        starts.append(sum += sizeOf(int(i)));
    return starts;
}

} // namespace

SheetBlock printedCells(const Sheet& sheet)
{
    // The corners may be stored either way round; ordering them gives col <= col2 and row <= row2.
    if (sheet.print.range == SheetPrintSettings::SelectedBlock) {
        const SheetBlock& b = sheet.block();
        return {qMin(b.col, b.col2), qMin(b.row, b.row2), qMax(b.col, b.col2), qMax(b.row, b.row2)};
    }
    // If a data count is 0 the end falls before 1, which gives no bands and so the one blank page
    // below.
    if (sheet.print.dataCellsOnly)
        return {1, 1, sheet.dataColCount(), sheet.dataRowCount()};
    return {1, 1, sheet.maxCols(), sheet.maxRows()};
}

SheetLayout::SheetLayout(const Sheet& sheet, QSizeF paper)
    : sheet_(sheet)
{
    const SheetPrintSettings& print = sheet.print;
    paper_ = print.orientation == SheetPrintSettings::Landscape ? paper.transposed() : paper;
    const double left = print.marginLeft * kPointsPerTwip;
    const double top = print.marginTop * kPointsPerTwip;
    printable_ = QRectF(left, top, paper_.width() - left - print.marginRight * kPointsPerTwip,
                        paper_.height() - top - print.marginBottom * kPointsPerTwip);
    colHeaderHeight_ = print.colHeaders ? Sheet::kDefaultRowHeight : 0;
    rowHeaderWidth_ = print.rowHeaders ? kRowHeaderChars * Sheet::kPointsPerChar : 0;
    const double roomAcross = printable_.width() - rowHeaderWidth_;
    const double roomDown = printable_.height() - colHeaderHeight_;
    // A negative margin, or room for less than one character across or one default row down, is
    // refused before anything is laid out.
    if (print.marginLeft < 0 || print.marginRight < 0 || print.marginTop < 0 || print.marginBottom < 0 ||
        roomAcross < Sheet::kPointsPerChar || roomDown < Sheet::kDefaultRowHeight) {
        error_ = QStringLiteral("여백이 너무 커서 인쇄할 자리가 없습니다.");
        return;
    }
    // Checked before any loop over the rows and columns: a hostile size must not cost
    // minutes or gigabytes.
    if (error_ = sheetLimitFault(sheet); !error_.isEmpty())
        return;
    const SheetBlock cells = printedCells(sheet);
    const auto across = bands(cells.col, cells.col2, roomAcross, [&](int c) { return sheet.colWidthPoints(c); });
    const auto down = bands(cells.row, cells.row2, roomDown, [&](int r) { return sheet.rowHeight(r); });
    // The band counts are multiplied in 64 bits and compared before any page is made.
    if (qint64(across.size()) * down.size() > SheetLimits::kPages) {
        error_ = QStringLiteral("인쇄할 페이지가 너무 많습니다 (%1쪽, 한도 %2쪽)")
                     .arg(qint64(across.size()) * down.size())
                     .arg(SheetLimits::kPages);
        return;
    }
    // Each cell's place is then found without walking the rows and columns before it.
    firstCol_ = cells.col;
    firstRow_ = cells.row;
    colStart_ = runningStarts(cells.col, cells.col2, [&](int c) { return sheet.colWidthPoints(c); });
    rowStart_ = runningStarts(cells.row, cells.row2, [&](int r) { return sheet.rowHeight(r); });
    for (const auto& cols : across) {
        for (const auto& rows : down)
            pages_.append({cols.first, cols.second, rows.first, rows.second});
    }
    if (pages_.isEmpty())
        pages_.append({1, 0, 1, 0}); // an empty sheet still prints one blank page
}

double SheetLayout::offset(const QList<double>& starts, int first, int from, int to, double (Sheet::*sizeOf)(int) const) const
{
    const qsizetype a = qsizetype(from) - first;
    const qsizetype b = qsizetype(to) - first;
    // Both ends inside the printed range: with first 1, from 3 to 5 is starts[4] - starts[2], the
    // sizes of 3 and 4.
    if (a >= 0 && b >= 0 && a < starts.size() && b < starts.size())
        return starts.at(b) - starts.at(a);
    double sum = 0; // a place outside the printed cells: walked, as it is rare and small
    for (int i = from; i < to; ++i)
        sum += (sheet_.*sizeOf)(i);
    return sum;
}

QRectF SheetLayout::cellRect(const SheetPage& page, int row, int col) const
{
    // The margin and the row header, then the widths of the page's columns before `col`; y
    // likewise from the top margin and the column header.
    const double x = printable_.left() + rowHeaderWidth_ +
                     offset(colStart_, firstCol_, page.firstCol, col, &Sheet::colWidthPoints);
    const double y =
        printable_.top() + colHeaderHeight_ + offset(rowStart_, firstRow_, page.firstRow, row, &Sheet::rowHeight);
    return QRectF(x, y, sheet_.colWidthPoints(col), sheet_.rowHeight(row));
}

QList<int> pagesToPrint(const SheetPrintSettings& print, int pageCount, int currentPage, QString& error)
{
    QList<int> pages;
    int from = 1;
    int to = pageCount;
    if (print.range == SheetPrintSettings::CurrentPage) {
        from = to = currentPage;
    } else if (print.range == SheetPrintSettings::PageRange) {
        from = print.pageFrom;
        to = print.pageTo;
    }
    // Pages 2 to 5 of a three-page layout, or a current page of 0, give the error and an empty
    // list.
    if (from < 1 || to < from || to > pageCount) {
        error = QStringLiteral("인쇄할 페이지 범위가 잘못되었습니다. 1부터 %1 페이지 사이로 정하세요.").arg(pageCount);
        return pages;
    }
    for (int p = from; p <= to; ++p)
        pages.append(p);
    return pages;
}

int printedPageCount(const Sheet& sheet, QSizeF paper, int currentPage)
{
    const SheetLayout layout(sheet, paper);
    if (!layout.error().isEmpty())
        return 0;
    QString error;
    // The error text is dropped: an unusable range counts as 0 pages, as does a layout fault.
    return int(pagesToPrint(sheet.print, layout.pageCount(), currentPage, error).size());
}

} // namespace ortivue
