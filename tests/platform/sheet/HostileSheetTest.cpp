// Sheet files made to hurt: sizes that never finish laying out, texts measured over and
// over, damaged embedded pictures, and picture names that are links or FIFOs. Each
// fixture is named after its fault.
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetLimits.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/SampleSheet.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <climits>
#include <sys/stat.h>

using namespace ortivue;
using ortivue::test::PdfProbe;
using ortivue::test::TempFolder;

namespace {

// Joins the SHEET_FIXTURES folder, which the build must define as a string literal, with a fixture
// name. Load errors are expected to contain this full path.
QString fixture(const char* name)
{
    return QStringLiteral(SHEET_FIXTURES "/") + QLatin1String(name);
}

// QVERIFY makes only this helper return on a failed open, so the calling test runs on. The QFile
// closes at the end of scope, so the file is complete before it is loaded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A two by two sheet whose cell (1, 2) names left.jpg beside the sheet instead of embedding it.
// The link, FIFO and regular-file tests each put something different under that name.
const QByteArray kPictureBesideSheet =
    R"({"format":"ortivue-sheet","version":1,"maxCols":2,"maxRows":2,
        "cells":[{"row":1,"col":1,"text":"옆 그림"},{"row":1,"col":2,"picture":{"file":"left.jpg"}}]})";

} // namespace

class HostileSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a fixture with text the load error must contain. This shows that the refusal
    // came from the intended size check and not from some earlier fault.
    void sizesPastTheLimitsAreRefusedOnLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QTest::newRow("cell at row INT_MAX") << fixture("cell-at-row-int-max.sheet") << QStringLiteral("10000행");
        QTest::newRow("cell at column INT_MAX") << fixture("cell-at-column-int-max.sheet") << QStringLiteral("256열");
        QTest::newRow("maxRows INT_MAX") << fixture("max-rows-int-max.sheet") << QStringLiteral("너무 큽니다");
        // Ten million is far below INT_MAX, so it must be refused by the row limit itself and not
        // by an overflow check. It expects the same text as the INT_MAX row.
        QTest::newRow("cell at row ten million")
            << fixture("cell-at-row-ten-million.sheet") << QStringLiteral("10000행");
        QTest::newRow("block to row INT_MAX") << fixture("block-to-row-int-max.sheet") << QStringLiteral("블록");
    }

    void sizesPastTheLimitsAreRefusedOnLoad()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        Sheet sheet;
        const QString error = SheetFile::load(file, sheet);
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        // maxRows staying 0 shows that a refused load left the default sheet untouched and not
        // partly filled.
        QCOMPARE(sheet.maxRows(), 0);
    }

    void sheetsMadeInMemoryPastTheLimitsAreNotLaidOut_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<double>("rowHeight");
        QTest::newRow("row INT_MAX") << INT_MAX << 1 << 12.75;
        QTest::newRow("column INT_MAX") << 1 << INT_MAX << 12.75;
        QTest::newRow("row a million") << 1000000 << 1 << 12.75;
        // Here the cell sits at (1, 1) and only the row height is extreme, so the refusal must
        // come from the height.
        QTest::newRow("row taller than the limit") << 1 << 1 << 1e9;
    }

    void sheetsMadeInMemoryPastTheLimitsAreNotLaidOut()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(double, rowHeight);
        Sheet sheet;
        // setText goes around SheetFile's checks, so it is the layout and the PDF writer that must
        // refuse these sizes.
        sheet.setText(row, col, QStringLiteral("끝"));
        sheet.setRowHeight(1, rowHeight);
        const SheetLayout layout(sheet, kA4Points);
        QVERIFY(!layout.error().isEmpty());
        QCOMPARE(layout.pageCount(), 0);
        TempFolder folder;
        QVERIFY(!writeSheetPdf(sheet, folder.file(QStringLiteral("never.pdf"))).isEmpty());
        // Printing must fail before any output is opened: no file may exist, not even an empty
        // one.
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("never.pdf"))));
    }

    void tooManyPagesAreRefusedBeforePrinting()
    {
        Sheet sheet;
        // This file loads without error, so the page limit is enforced at layout. The error must
        // quote SheetLimits::kPages.
        QCOMPARE(SheetFile::load(fixture("sixteen-hundred-pages.sheet"), sheet), QString());
        const SheetLayout layout(sheet, kA4Points);
        QVERIFY2(layout.error().contains(QString::number(SheetLimits::kPages)), qPrintable(layout.error()));
        QCOMPARE(layout.pageCount(), 0);
    }

    void theLargestAllowedSheetStillLaysOut()
    {
        // The constructor takes columns, then rows. This is a sheet at exactly the row limit with
        // its last cell filled. It must still lay out, end on row kRows, and keep the 12.75-point
        // row height the other tests use as normal.
        Sheet sheet(10, SheetLimits::kRows);
        sheet.setText(SheetLimits::kRows, 10, QStringLiteral("끝"));
        const SheetLayout layout(sheet, kA4Points);
        QCOMPARE(layout.error(), QString());
        const SheetPage& last = layout.pages().last();
        QCOMPARE(last.lastRow, SheetLimits::kRows);
        QCOMPARE(layout.cellRect(last, last.lastRow, 1).bottom(), layout.cellRect(last, last.lastRow, 1).top() + 12.75);
    }

    // Only what the cell shows goes into the PDF: a text running far past the cell's edge
    // is not drawn (nor measured) word by word to its end.
    void aLongTextPrintsWhatItsCellShows()
    {
        Sheet sheet;
        QCOMPARE(SheetFile::load(fixture("fifteen-thousand-words.sheet"), sheet), QString());
        TempFolder folder;
        const QString pdf = folder.file(QStringLiteral("words.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        const QString text = PdfProbe::text(pdf);
        // The cell and its two empty neighbours are 142 points wide: some twenty words.
        const qsizetype words = text.count(QLatin1Char('a'));
        qInfo("%lld words in the PDF", qint64(words));
        // The bounds around the twenty words expected leave room for font widths, and they still
        // catch a text drawn out to all of its words. qInfo shows the count when the check fails.
        QVERIFY2(words > 10 && words < 45, qPrintable(QString::number(words)));
    }

    void damagedEmbeddedPicturesRefuseTheSheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("truncated") << fixture("truncated-embedded-picture.sheet");
        QTest::newRow("corrupt scan data") << fixture("corrupt-embedded-picture.sheet");
    }

    void damagedEmbeddedPicturesRefuseTheSheet()
    {
        QFETCH(QString, file);
        Sheet sheet;
        const QString error = SheetFile::load(file, sheet);
        // The error must name the file and the cell as (row, col). The sheet staying empty shows
        // that one bad picture refuses the whole sheet.
        QVERIFY2(error.contains(file) && error.contains(QStringLiteral("(1, 1)")), qPrintable(error));
        QVERIFY(sheet.cells().isEmpty());
    }

    void aWholeEmbeddedPictureLoadsUnderTheMemoryLimit()
    {
        Sheet sheet;
        QCOMPARE(SheetFile::load(fixture("whole-embedded-picture.sheet"), sheet), QString());
        QCOMPARE(sheet.cell(1, 1).picture.size(), QSize(48, 32));
        Sheet limited;
        // The third argument caps picture memory. 1000 is too small even for this 48 by 32
        // picture, so the same file that loaded above must now be refused at its cell.
        const QString error = SheetFile::load(fixture("whole-embedded-picture.sheet"), limited, 1000);
        QVERIFY2(error.contains(QStringLiteral("(1, 1)")), qPrintable(error));
    }

    void aPictureNameThatIsALinkIsRefused()
    {
        TempFolder outside;
        TempFolder folder;
        QVERIFY(QFile::copy(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"), outside.file("private.jpg")));
        // left.jpg is a symbolic link to a picture in another folder. Load must refuse it, naming
        // the link's path, so that a sheet cannot read a file from outside its folder through a
        // link.
        QVERIFY(QFile::link(outside.file("private.jpg"), folder.file("left.jpg")));
        writeFile(folder.file("beside.sheet"), kPictureBesideSheet);
        Sheet sheet;
        const QString error = SheetFile::load(folder.file("beside.sheet"), sheet);
        QVERIFY2(error.contains(folder.file("left.jpg")) && error.contains(QStringLiteral("링크")), qPrintable(error));
    }

    void aPictureNameThatIsAFifoIsRefusedWithoutWaiting()
    {
        TempFolder folder;
        // Makes a named pipe that only the owner can read and write. A plain blocking open of a
        // FIFO for reading waits for a writer that never comes, so this test finishing shows that
        // the load refused it without that wait.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.file("left.jpg")).constData(), 0600), 0);
        writeFile(folder.file("beside.sheet"), kPictureBesideSheet);
        Sheet sheet;
        const QString error = SheetFile::load(folder.file("beside.sheet"), sheet);
        QVERIFY2(error.contains(QStringLiteral("일반 파일이 아닙니다")), qPrintable(error));
    }

    void aRegularPictureBesideTheSheetStillLoads()
    {
        TempFolder folder;
        // This is the control for the two tests above. The same sheet with a real copy of the
        // picture loads, so those refusals came from the link and the FIFO and not from the sheet
        // text.
        QVERIFY(QFile::copy(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"), folder.file("left.jpg")));
        writeFile(folder.file("beside.sheet"), kPictureBesideSheet);
        Sheet sheet;
        QCOMPARE(SheetFile::load(folder.file("beside.sheet"), sheet), QString());
        QCOMPARE(sheet.cell(1, 2).picture.size(), QSize(48, 32));
    }
};

// QTEST_MAIN sets up a full application object, with GUI support when the GUI module is linked.
// The layout and file tests use the GUILESS main instead.
QTEST_MAIN(HostileSheetTest)
#include "HostileSheetTest.moc"
