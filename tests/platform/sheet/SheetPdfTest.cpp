/*
 * Writes sheets to PDF with writeSheetPdf, then reads each file back through PdfProbe to count
 * pages and images and to pull out the text. One test paints a page with paintSheetPage into an
 * image instead, to see which cells get ink. tallSheet gives a known ten-page sheet that the
 * range, orientation and refusal tests share. Unprintable sheets must return an error and leave no
 * file behind.
 */
#include "platform/sheet/SheetPainter.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/SampleSheet.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QPainter>
#include <QTest>

using namespace ortivue;
using ortivue::test::PdfProbe;
using ortivue::test::TempFolder;

namespace {

// Ten pages down: one text per row, rows tall enough that four fit on a page.
Sheet tallSheet()
{
    // 40 rows of 180 points at four a page gives ten pages. Each text mixes Hangul and Latin
    // letters, so extraction of both is checked, and the row number shows which row a page starts
    // with.
    Sheet sheet(2, 40);
    for (int r = 1; r <= 40; ++r) {
        sheet.setRowHeight(r, 180);
        sheet.setText(r, 1, QStringLiteral("줄 %1 row").arg(r));
    }
    return sheet;
}

} // namespace

class SheetPdfTest : public QObject {
    Q_OBJECT

private slots:
    void textsAndPicturesReachThePdf()
    {
        TempFolder folder;
        QList<Picture> pictures;
        for (int i = 0; i < 4; ++i)
            pictures.append(sampleCameraPicture({2400, 1800}, i));
        const Sheet sheet = sampleReportSheet(pictures);
        const QString pdf = folder.file(QStringLiteral("report.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf, QStringLiteral("10023")), QString());

        QCOMPARE(PdfProbe::pageCount(pdf), 1);
        const QString text = PdfProbe::text(pdf);
        for (const char* expected :
             {"ULTRASONOGRAPH", "Patient Name : 홍길동", "ChtNo : 10023", "상악 전치부 치석 제거 후 경과 관찰",
              "Report By : Dr. 김민수", "오르티뷰 치과의원", "Sub Title : 상악 4 정면"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        // Four pictures were given to the sample sheet, and the PDF must hold four images, one for
        // each.
        QCOMPARE(PdfProbe::imageCount(pdf), 4);
        // A picture cell 204 points wide holds about 850 pixels at print resolution,
        // not the camera's 2400.
        const QStringList size = PdfProbe::firstImageSize(pdf).split(QLatin1Char('x'));
        QCOMPARE(size.size(), 2);
        QVERIFY2(size.at(0).toInt() > 600 && size.at(0).toInt() < 1000, qPrintable(size.join('x')));
    }

    void theRangeChoosesThePrintedPages_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstText");
        QTest::newRow("all") << 0 << 1 << 1 << 10 << QStringLiteral("줄 1 row");
        QTest::newRow("current page") << 2 << 1 << 1 << 1 << QStringLiteral("줄 1 row");
        // With four rows a page, pages 1 and 2 hold rows 1 to 8, so page 3 starts at row 9.
        // Current page prints page 1 here, because writeSheetPdf is given no current page.
        QTest::newRow("pages 3 to 5") << 3 << 3 << 5 << 3 << QStringLiteral("줄 9 row");
    }

    void theRangeChoosesThePrintedPages()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        QFETCH(QString, firstText);
        TempFolder folder;
        Sheet sheet = tallSheet();
        sheet.print.range = qint16(range);
        sheet.print.pageFrom = from;
        sheet.print.pageTo = to;
        const QString pdf = folder.file(QStringLiteral("range.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        QCOMPARE(PdfProbe::pageCount(pdf), pages);
        QVERIFY(PdfProbe::text(pdf).trimmed().startsWith(firstText));
    }

    void textsRunOnIntoEmptyNeighbours_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkLeft");
        QTest::addColumn<bool>("inkRight");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter) << false << true;
        QTest::newRow("centre") << int(Qt::AlignCenter) << true << true;
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter) << true << false;
    }

    void textsRunOnIntoEmptyNeighbours()
    {
        QFETCH(int, alignment);
        QFETCH(bool, inkLeft);
        QFETCH(bool, inkRight);
        // Three columns of equal width, with a long text in the middle one. Left alignment should
        // spill only to the right, centring to both sides, and right alignment only to the left.
        Sheet sheet(3, 1);
        for (int c = 1; c <= 3; ++c)
            sheet.setColWidth(c, 10);
        SheetCell& cell = sheet.cellAt(1, 2);
        cell.text = QStringLiteral("ULTRASONOGRAPH ULTRASONOGRAPH");
        cell.alignment = Qt::Alignment(alignment);
        const SheetLayout layout(sheet, kA4Points);
        // The image is one pixel per A4 point, so cellRect's rectangles in points can index pixels
        // directly.
        QImage page(qCeil(kA4Points.width()), qCeil(kA4Points.height()), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        paintSheetPage(painter, sheet, layout, 0, 1);
        painter.end();
        // Starts at qCeil so that only pixels fully inside the cell are looked at. Any pixel
        // darker than mid-grey counts as ink.
        const auto inked = [&](const QRectF& area) {
            for (int y = qCeil(area.top()); y < area.bottom(); ++y)
                for (int x = qCeil(area.left()); x < area.right(); ++x)
                    if (qGray(page.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        const SheetPage& first = layout.pages().first();
        QVERIFY(inked(layout.cellRect(first, 1, 2)));
        QCOMPARE(inked(layout.cellRect(first, 1, 1)), inkLeft);
        QCOMPARE(inked(layout.cellRect(first, 1, 3)), inkRight);
    }

    void landscapeTurnsThePaper()
    {
        TempFolder folder;
        Sheet sheet = tallSheet();
        sheet.print.orientation = SheetPrintSettings::Landscape;
        const QString pdf = folder.file(QStringLiteral("wide.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        // Landscape A4 holds only two of the 180-point rows a page.
        QCOMPARE(PdfProbe::pageCount(pdf), 20);
    }

    void nothingIsWrittenForAnUnprintableSheet_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("pageTo");
        // 5 × 1440 twips is 5 inches on each side, which is more than A4's width. pageTo 11 asks
        // for a page past the ten that tallSheet has. Both cases must return an error and create
        // no PDF.
        QTest::newRow("margins fill the paper") << 5 * 1440 << 1;
        QTest::newRow("range past the last page") << 720 << 11;
    }

    void nothingIsWrittenForAnUnprintableSheet()
    {
        QFETCH(int, margin);
        QFETCH(int, pageTo);
        TempFolder folder;
        Sheet sheet = tallSheet();
        sheet.print.marginLeft = sheet.print.marginRight = margin;
        sheet.print.range = SheetPrintSettings::PageRange;
        sheet.print.pageTo = pageTo;
        const QString pdf = folder.file(QStringLiteral("none.pdf"));
        QVERIFY(!writeSheetPdf(sheet, pdf).isEmpty());
        QVERIFY(!QFileInfo::exists(pdf));
    }
};

QTEST_MAIN(SheetPdfTest)
#include "SheetPdfTest.moc"
