/*
 * Checks how SheetLayout cuts a sheet into A4 pages. Each SheetPage holds its first and last row
 * and column, and cellRect gives a cell's rectangle in points on a given page. The sample report
 * fits one page and starts at the margins. Rows and columns stay whole across pages in both
 * orientations, pages run down before across, and an oversized row gets a page to itself. Margins
 * that leave no room give an error and zero pages. printedCells, pagesToPrint and printedPageCount
 * are also tested: they choose the cell block and the page numbers from the print range, the page
 * from and to values, and the current page.
 */
#include "platform/sheet/SheetLayout.h"
#include "report/SampleSheet.h"

#include <QTest>

using namespace ortivue;

class SheetLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void reportSheetFitsOnePage()
    {
        const Sheet sheet = sampleReportSheet({});
        const SheetLayout layout(sheet, kA4Points);
        QVERIFY(layout.error().isEmpty());
        QCOMPARE(layout.pageCount(), 1);
        const SheetPage& page = layout.pages().first();
        QCOMPARE(page.lastCol, 5);
        QCOMPARE(page.lastRow, 38);
        // The first cell starts at the margins: 720 twips = 36 points.
        QCOMPARE(layout.cellRect(page, 1, 1).topLeft(), QPointF(36, 36));
    }

    void rowsAndColumnsNeverSplit_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("headers");
        QTest::newRow("portrait") << int(SheetPrintSettings::Portrait) << false;
        QTest::newRow("landscape with headers") << int(SheetPrintSettings::Landscape) << true;
    }

    void rowsAndColumnsNeverSplit()
    {
        QFETCH(int, orientation);
        QFETCH(bool, headers);
        // Widths vary from 7 to 11 with c % 5 and heights from 10 to 26 with r % 17, so page
        // breaks fall at uneven places.
        Sheet sheet(30, 200);
        for (int c = 1; c <= 30; ++c)
            sheet.setColWidth(c, 7 + c % 5);
        for (int r = 1; r <= 200; ++r)
            sheet.setRowHeight(r, 10 + r % 17);
        sheet.print.orientation = qint16(orientation);
        sheet.print.colHeaders = sheet.print.rowHeaders = headers;
        const SheetLayout layout(sheet, kA4Points);
        // Needing more than four pages makes sure the split runs over several breaks.
        QVERIFY(layout.pageCount() > 4);
        const QRectF printable = layout.printableRect();
        QCOMPARE(printable.width() > printable.height(), orientation == SheetPrintSettings::Landscape);
        // Every cell is on exactly one page, and every page's cells lie inside the printable area.
        QSet<QPair<int, int>> seen;
        for (const SheetPage& page : layout.pages()) {
            // Cells grow right and down from a page's first cell, so only the last cell needs
            // checking against the printable edges. The 1e-6 allows for rounding in sums of
            // floating-point sizes.
            const QRectF last = layout.cellRect(page, page.lastRow, page.lastCol);
            QVERIFY(last.right() <= printable.right() + 1e-6);
            QVERIFY(last.bottom() <= printable.bottom() + 1e-6);
            for (int r = page.firstRow; r <= page.lastRow; ++r)
                for (int c = page.firstCol; c <= page.lastCol; ++c) {
                    QVERIFY2(!seen.contains({r, c}), "a cell on two pages");
                    seen.insert({r, c});
                }
        }
        // 30 columns by 200 rows is 6000 cells. Combined with the duplicate check above, this
        // shows that every cell appears exactly once.
        QCOMPARE(seen.size(), 30 * 200);
        // Pages run down first: page 2 continues the rows of page 1.
        QCOMPARE(layout.pages().at(1).firstCol, 1);
        QCOMPARE(layout.pages().at(1).firstRow, layout.pages().at(0).lastRow + 1);
    }

    void aCellLargerThanThePageGetsAPageOfItsOwn()
    {
        // The sheet is one column by three rows. Row 2 is 1000 points tall, which is taller than
        // an A4 page, so rows 1, 2 and 3 land on pages 1, 2 and 3.
        Sheet sheet(1, 3);
        sheet.setRowHeight(2, 1000);
        const SheetLayout layout(sheet, kA4Points);
        QCOMPARE(layout.pageCount(), 3);
        QCOMPARE(layout.pages().at(1).firstRow, 2);
        QCOMPARE(layout.pages().at(1).lastRow, 2);
    }

    void marginsLeavingNoRoomAreRefused()
    {
        Sheet sheet = sampleReportSheet({});
        // 6 × 1440 twips is 6 inches on each side. Twelve inches of margin are more than the width
        // of A4, which is about 8.3 inches.
        sheet.print.marginLeft = sheet.print.marginRight = 6 * 1440;
        const SheetLayout layout(sheet, kA4Points);
        QVERIFY(!layout.error().isEmpty());
        QCOMPARE(layout.pageCount(), 0);
    }

    void printedCellsFollowTheRangeAndDataSwitch()
    {
        Sheet sheet(10, 40);
        sheet.setText(3, 4, QStringLiteral("x"));
        sheet.setText(7, 2, QStringLiteral("y"));
        // Data counts are the furthest filled column and row, not the number of filled cells.
        // Texts at (3, 4) and (7, 2) give column 4 and row 7.
        QCOMPARE(sheet.dataColCount(), 4);
        QCOMPARE(sheet.dataRowCount(), 7);
        // A SheetBlock is column, row, column, row. With range All, the whole 10 by 40 sheet
        // prints even though it is mostly empty.
        QCOMPARE(printedCells(sheet), (SheetBlock{1, 1, 10, 40}));
        sheet.print.dataCellsOnly = true;
        QCOMPARE(printedCells(sheet), (SheetBlock{1, 1, 4, 7}));
        sheet.print.range = SheetPrintSettings::SelectedBlock;
        sheet.setBlock({5, 9, 2, 3}); // corners in either order
        QCOMPARE(printedCells(sheet), (SheetBlock{2, 3, 5, 9}));
    }

    // range 0 to 3 are all, selected block, current page and page range. A block still prints
    // every page of its own layout. Ranges past page 4, ranges running backwards, and page 0 give
    // no pages.
    void pagesToPrint_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("all") << 0 << 1 << 1 << 2 << QList<int>{1, 2, 3, 4};
        QTest::newRow("block prints its own layout") << 1 << 1 << 1 << 2 << QList<int>{1, 2, 3, 4};
        QTest::newRow("current page") << 2 << 1 << 1 << 3 << QList<int>{3};
        QTest::newRow("pages 2 to 3") << 3 << 2 << 3 << 1 << QList<int>{2, 3};
        QTest::newRow("range past the last page") << 3 << 3 << 5 << 1 << QList<int>{};
        QTest::newRow("range backwards") << 3 << 3 << 2 << 1 << QList<int>{};
        QTest::newRow("page 0") << 3 << 0 << 2 << 1 << QList<int>{};
    }

    void pagesToPrint()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, current);
        QFETCH(QList<int>, pages);
        SheetPrintSettings print;
        print.range = qint16(range);
        print.pageFrom = from;
        print.pageTo = to;
        QString error;
        QCOMPARE(ortivue::pagesToPrint(print, 4, current, error), pages);
        // The error is set exactly when no page is chosen, so an empty list always comes with a
        // reason.
        QCOMPARE(error.isEmpty(), !pages.isEmpty());

        // The same through a sheet of four pages.
        Sheet sheet(1, 4);
        // Four rows of 700 points each put one row on each page, so the sheet has four pages, just
        // like the direct call above. printedPageCount must agree with it.
        for (int r = 1; r <= 4; ++r)
            sheet.setRowHeight(r, 700);
        sheet.print = print;
        sheet.setBlock({1, 1, 1, 4});
        QCOMPARE(printedPageCount(sheet, kA4Points, current), int(pages.size()));
    }
};

QTEST_GUILESS_MAIN(SheetLayoutTest)
#include "SheetLayoutTest.moc"
