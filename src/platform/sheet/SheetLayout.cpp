#include "platform/sheet/SheetLayout.h"

namespace ortivue {

namespace {

constexpr double kPointsPerTwip = 1.0 / 20;
constexpr double kRowHeaderChars = 5;

// Splits `first..last` into runs whose sizes add up to at most `room`.
template <typename SizeOf> QList<QPair<int, int>> bands(int first, int last, double room, SizeOf sizeOf)
{
    QList<QPair<int, int>> out;
    int start = first;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double size = sizeOf(i);
        if (i > start && used + size > room) {
            out.append({start, i - 1});
            start = i;
            used = 0;
        }
        used += size;
    }
    if (start <= last)
        out.append({start, last});
    return out;
}

} // namespace

SheetBlock printedCells(const Sheet& sheet)
{
    if (sheet.print.range == SheetPrintSettings::SelectedBlock) {
        const SheetBlock& b = sheet.block();
        return {qMin(b.col, b.col2), qMin(b.row, b.row2), qMax(b.col, b.col2), qMax(b.row, b.row2)};
    }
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
    if (print.marginLeft < 0 || print.marginRight < 0 || print.marginTop < 0 || print.marginBottom < 0 ||
        roomAcross < Sheet::kPointsPerChar || roomDown < Sheet::kDefaultRowHeight) {
        error_ = QStringLiteral("여백이 너무 커서 인쇄할 자리가 없습니다.");
        return;
    }
    const SheetBlock cells = printedCells(sheet);
    const auto across = bands(cells.col, cells.col2, roomAcross, [&](int c) { return sheet.colWidthPoints(c); });
    const auto down = bands(cells.row, cells.row2, roomDown, [&](int r) { return sheet.rowHeight(r); });
    for (const auto& cols : across) {
        for (const auto& rows : down)
            pages_.append({cols.first, cols.second, rows.first, rows.second});
    }
    if (pages_.isEmpty())
        pages_.append({1, 0, 1, 0}); // an empty sheet still prints one blank page
}

QRectF SheetLayout::cellRect(const SheetPage& page, int row, int col) const
{
    double x = printable_.left() + rowHeaderWidth_;
    for (int c = page.firstCol; c < col; ++c)
        x += sheet_.colWidthPoints(c);
    double y = printable_.top() + colHeaderHeight_;
    for (int r = page.firstRow; r < row; ++r)
        y += sheet_.rowHeight(r);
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
    return int(pagesToPrint(sheet.print, layout.pageCount(), currentPage, error).size());
}

} // namespace ortivue
