/*
 * Exercises the page setup and print dialogs against sheets in memory, checking that their
 * controls reflect a sheet's print settings, that accepting writes them back, and that bad input
 * is refused with one message while the dialog stays open. Print runs send a PDF printer through
 * the dialog and count the pages and starting text of the file produced. ScriptedAsker records
 * every message so each test can count them. zoomIndex_ is passed by reference to both dialogs and
 * is reset to 3 before each test, so a test can tell whether a dialog stored a new zoom.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/sheet/Sheet.h"
#include "report/PreviewModule.h"
#include "report/PrintDlg.h"
#include "report/pagesetup.h"
#include "support/PagedSheet.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"
#include "widgets/SheetPreviewView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ortivue;
using namespace ortivue::test;

class PrintDialogsTest : public QObject {
    Q_OBJECT

    ScriptedAsker asker_;
    // The dialogs read the current zoom from this and write the chosen one back on acceptance.
    qint16 zoomIndex_ = 3;

private slots:
    void init()
    {
        asker_.clear();
        zoomIndex_ = 3;
    }

    // Margins are stored as 1440 per inch and shown with two decimals: 720 shows as 0.50 and 1000
    // as 1000/1440 = 0.694, shown as 0.69. Orientation 2 checks the second orientation button, and
    // zoom index 9 selects "Whole Page" among fourteen choices.
    void pageSetupShowsTheSheet()
    {
        Sheet sheet;
        sheet.print.marginLeft = 720;
        sheet.print.marginRight = 1440;
        sheet.print.marginTop = 0;
        sheet.print.marginBottom = 1000;
        sheet.print.orientation = 2;
        zoomIndex_ = 9;
        pagesetup setup(&sheet, zoomIndex_, nullptr, asker_);
        QCOMPARE(setup.windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(setup.pagemargin[0]->text(), QStringLiteral("0.50"));
        QCOMPARE(setup.pagemargin[1]->text(), QStringLiteral("1.00"));
        QCOMPARE(setup.pagemargin[2]->text(), QStringLiteral("0.00"));
        QCOMPARE(setup.pagemargin[3]->text(), QStringLiteral("0.69"));
        QVERIFY(setup.porientation[1]->isChecked());
        QCOMPARE(setup.Combo1->count(), 14);
        QCOMPARE(setup.Combo1->itemText(0), QStringLiteral("200%"));
        QCOMPARE(setup.Combo1->itemText(13), QStringLiteral("Six Pages"));
        QCOMPARE(setup.Combo1->currentText(), QStringLiteral("Whole Page"));
    }

    void pageSetupOkWritesIntoTheSheet()
    {
        Sheet sheet = sheetOfPages(3);
        SheetPreviewView preview;
        preview.attach(&sheet);
        pagesetup setup(&sheet, zoomIndex_, &preview, asker_);
        // Converted back at 1440 per inch: 0.5 gives 720, 0.75 gives 1080, 1 gives 1440, and "
        // 0.25 " is trimmed to give 360.
        setup.pagemargin[0]->setText(QStringLiteral("0.5"));
        setup.pagemargin[1]->setText(QStringLiteral("0.75"));
        setup.pagemargin[2]->setText(QStringLiteral("1"));
        setup.pagemargin[3]->setText(QStringLiteral(" 0.25 "));
        setup.porientation[1]->setChecked(true);
        // Index 12 puts the attached preview into multiple-page view, two pages across and two
        // down.
        setup.Combo1->setCurrentIndex(12);
        setup.accept();
        QCOMPARE(setup.result(), int(QDialog::Accepted));
        QCOMPARE(sheet.print.marginLeft, 720);
        QCOMPARE(sheet.print.marginRight, 1080);
        QCOMPARE(sheet.print.marginTop, 1440);
        QCOMPARE(sheet.print.marginBottom, 360);
        QCOMPARE(sheet.print.orientation, qint16(2));
        QCOMPARE(zoomIndex_, qint16(12));
        QCOMPARE(preview.viewKind(), SheetPreviewView::MultiplePages);
        QCOMPARE(preview.pagesAcross(), 2);
        QCOMPARE(preview.pagesDown(), 2);
        QVERIFY(asker_.questions().isEmpty());

        // And back: the dialog shows what it stored.
        pagesetup again(&sheet, zoomIndex_, nullptr, asker_);
        QCOMPARE(again.pagemargin[1]->text(), QStringLiteral("0.75"));
        QVERIFY(again.porientation[1]->isChecked());
        // Checking the first orientation button stores orientation 1.
        again.porientation[0]->setChecked(true);
        again.accept();
        QCOMPARE(sheet.print.orientation, qint16(1));
    }

    void pageSetupRefusesBadMargins_data()
    {
        QTest::addColumn<QString>("margin");
        QTest::newRow("a letter") << QStringLiteral("0.5a");
        QTest::newRow("negative") << QStringLiteral("-1");
        // Paired with a right margin of 4, a left margin of 4.5 leaves no width for the page.
        QTest::newRow("no room left") << QStringLiteral("4.5");
    }

    void pageSetupRefusesBadMargins()
    {
        QFETCH(QString, margin);
        Sheet sheet = sheetOfPages(1);
        const SheetPrintSettings before = sheet.print;
        pagesetup setup(&sheet, zoomIndex_, nullptr, asker_);
        setup.show();
        setup.pagemargin[0]->setText(margin);
        setup.pagemargin[1]->setText(QStringLiteral("4"));
        setup.Combo1->setCurrentIndex(0);
        // A refused margin changes neither the sheet's print settings nor the zoom, and produces
        // exactly one message.
        setup.accept();
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY(setup.isVisible()); // the dialog stays for a correction
        QCOMPARE(sheet.print, before);
        QCOMPARE(zoomIndex_, qint16(3));
    }

    void printDialogTicksTheSheetsSwitches()
    {
        Sheet sheet;
        sheet.print = SheetPrintSettings{};
        sheet.print.rowHeaders = true;
        sheet.print.dataCellsOnly = true;
        sheet.print.color = false;
        QPrinter printer;
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print"));
        // The expected ticks follow from the three settings above on default print settings.
        const bool ticked[] = {false, true, false, false, true, false, false};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(dialog.Check1[i]->isChecked(), ticked[i]);
        QVERIFY(dialog.Option1[0]->isChecked());
        QVERIFY(!dialog.Text1[0]->isEnabled());
        QCOMPARE(dialog.Text1[1]->text(), QStringLiteral("1"));
        QVERIFY(dialog.Command2->isDefault());
    }

    void pageBoxesStayNumeric()
    {
        Sheet sheet = sheetOfPages(3);
        QPrinter printer;
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Picking the page range option enables both page boxes and moves focus to the first.
        dialog.Option1[3]->setChecked(true);
        QVERIFY(dialog.Text1[0]->isEnabled());
        QVERIFY(dialog.Text1[1]->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dialog.Text1[0]);
        QTest::keyClick(dialog.Text1[1], Qt::Key_End);
        QTest::keyClick(dialog.Text1[1], Qt::Key_2);
        QCOMPARE(dialog.Text1[1]->text(), QStringLiteral("12"));
        QTest::keyClick(dialog.Text1[1], Qt::Key_X);
        QCOMPARE(dialog.Text1[1]->text(), QStringLiteral("1"));
        // Any other range option disables the boxes again.
        dialog.Option1[2]->setChecked(true);
        QVERIFY(!dialog.Text1[0]->isEnabled());
    }

    void theRangeReachesThePrintedPages_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstText");
        // With four pages, a block set on the sheet and the preview on page 3, the selected-cells
        // range prints two pages starting at page 2, current page prints only page 3, and pages 2
        // to 4 print three pages.
        QTest::newRow("All") << 0 << "1"
                             << "1" << 4 << QStringLiteral("쪽 1 page");
        QTest::newRow("Selected Cells") << 1 << "1"
                                        << "1" << 2 << QStringLiteral("쪽 2 page");
        QTest::newRow("Current Page") << 2 << "1"
                                      << "1" << 1 << QStringLiteral("쪽 3 page");
        QTest::newRow("Pages 2 to 4") << 3 << "2"
                                      << "4" << 3 << QStringLiteral("쪽 2 page");
    }

    void theRangeReachesThePrintedPages()
    {
        QFETCH(int, option);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, pages);
        QFETCH(QString, firstText);
        TempFolder folder;
        Sheet sheet = sheetOfPages(4);
        sheet.setBlock({1, 2, 2, 3});
        SheetPreviewView preview;
        preview.attach(&sheet);
        preview.setPageCurrent(3);
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = folder.file(QStringLiteral("printed.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDlg dialog(&sheet, printer, zoomIndex_, &preview, asker_);
        dialog.Option1[option]->setChecked(true);
        dialog.Text1[0]->setText(from);
        dialog.Text1[1]->setText(to);
        dialog.Check1[3]->setChecked(true); // "Border"
        dialog.show();
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QVERIFY(asker_.questions().isEmpty());
        QVERIFY(!dialog.isVisible());
        // The chosen range and the border tick are written to the sheet before printing.
        QCOMPARE(sheet.print.range, qint16(option));
        QVERIFY(sheet.print.border);
        QCOMPARE(PdfProbe::pageCount(pdf), pages);
        QVERIFY(PdfProbe::text(pdf).trimmed().startsWith(firstText));
    }

    void printToPdfNeverWritesThroughALink()
    {
        TempFolder folder;
        Sheet sheet = sheetOfPages(2);
        QPrinter printer;
        const QString link = folder.file(QStringLiteral("link.pdf"));
        // The link points at a file that does not exist, so if the target appears afterwards,
        // something was written through the link.
        QVERIFY(QFile::link(folder.file(QStringLiteral("elsewhere.pdf")), link));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(link);
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        dialog.show();
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        // Printing to a symbolic link is refused with one message naming it, and the dialog stays
        // open.
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY2(asker_.questions().first().text.contains(QStringLiteral("심볼릭 링크")),
                 qPrintable(asker_.questions().first().text));
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("elsewhere.pdf"))));
    }

    void aRangeBeyondTheLastPageSendsNoJob()
    {
        TempFolder folder;
        Sheet sheet = sheetOfPages(2);
        QPrinter printer;
        const QString pdf = folder.file(QStringLiteral("none.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        dialog.Option1[3]->setChecked(true);
        dialog.Text1[0]->setText(QStringLiteral("2"));
        // A two-page sheet cannot print pages 2 to 5; the message gives the valid range and no PDF
        // file is created.
        dialog.Text1[1]->setText(QStringLiteral("5"));
        dialog.show();
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY(asker_.questions().first().text.contains(QStringLiteral("1부터 2")));
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void withoutPrintersPrintAndPrinterSetupSaySo()
    {
        // Only meaningful on a machine without printers, so it is skipped anywhere else.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine lists printers");
        Sheet sheet = sheetOfPages(1);
        QPrinter printer; // the system printer, of which there is none
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        dialog.show();
        // The printer setup button and the print button each report the missing printer, which
        // makes two identical messages.
        QTest::mouseClick(dialog.Command4, Qt::LeftButton);
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QCOMPARE(asker_.questions().size(), 2);
        for (const Question& q : asker_.questions())
            QCOMPARE(q.text, noPrinterMessage());
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(PrintDialogsTest)
#include "PrintDialogsTest.moc"
