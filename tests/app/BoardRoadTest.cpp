/*
 * GUI tests that drive the demo clinic, which DemoClinic::create builds in a temporary folder.
 * Clinic builds the whole fixture in member order, then starts the workstation and makes the
 * window directory with its device settings kept in the same folder. The first test checks that
 * the register files exactly the pictures in the picture folder. The second walks from the board
 * to the title window, loads a chart, prints and exports through the preview, checks the audit
 * trail, shares selections with the capture window, and goes through the main window and back.
 */
#include "app/MDI_Main.h"
#include "app/WindowDirectory.h"
#include "capture/CaptureWindowHost.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "platform/sheet/Sheet.h"
#include "records/VisitRegister.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "report/PrintDlg.h"
#include "report/frmSpreadPreview.h"
#include "support/TempFolder.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/Class_Setup.h"
#include "workstation/DemoClinic.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QSqlQuery>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ortivue;

// The board as the demo clinic starts on it, with the windows it leads to and back.
class BoardRoadTest : public QObject {
    Q_OBJECT

    struct Clinic {
        // Declared before workstation, which is built from folder and asker; the member order sets
        // the construction order.
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation{folder.path(), asker};
        std::unique_ptr<WindowDirectory> windows;

        Clinic()
        {
            QString error;
            // qFatal ends the whole run, since no check can work without the clinic.
            if (!DemoClinic::create(workstation.db(), folder.path(), QDate::currentDate(), error))
                qFatal("demo clinic: %s", qPrintable(error));
            // Called before the window directory is made, so stores and the title folder are
            // loaded. Its answer about the capture window is not used.
            workstation.startUp();
            windows = std::make_unique<WindowDirectory>(
                workstation,
                std::make_unique<QSettings>(folder.file(QStringLiteral("device.ini")), QSettings::IniFormat));
            windows->chooseTestCameraWhenNoneStored();
        }
    };

private Q_SLOTS:
    void demoClinicFilesPicturesOfSeveralPatients()
    {
        Clinic clinic;
        Workstation& ws = clinic.workstation;
        // The title folder must come out equal to code 40's picture folder.
        QCOMPARE(ws.globals.Title_Path, ws.Setup(40));
        const QStringList files = QDir(ws.Setup(40)).entryList(QDir::Files);
        QVERIFY2(files.size() >= 20, qPrintable(files.join(u' ')));
        VisitRegister visits(ws.db(), ws.currentSetup().Path_ChartGrp());
        QStringList filed;
        QSet<QString> charts;
        // The chart number is taken as the part of a file name before its first dot.
        for (const QString& file : files)
            charts.insert(file.section(u'.', 0, 0));
        QVERIFY(charts.size() >= 3);
        for (const QString& chart : charts) {
            QList<VisitDate> dates;
            DbError error;
            QVERIFY(visits.listDates(chart, dates, error));
            QVERIFY(dates.size() >= 2);
            for (const VisitDate& date : dates) {
                QStringList names;
                QVERIFY(visits.listPictures(chart, date.ymd, names, error));
                filed << names;
            }
        }
        // Every name filed for every chart and date, sorted, must equal the folder listing. A
        // picture left unfiled, or filed twice, breaks the comparison.
        filed.sort();
        QCOMPARE(filed, files);
        Picture picture;
        // The first file must also load, which loadPictureFile reports as 0.
        QCOMPARE(loadPictureFile(QDir(ws.Setup(40)).filePath(files.first()), picture), 0);
    }

    void boardStartSelectsAcrossWindowsAndComesBack()
    {
        Clinic clinic;
        Workstation& ws = clinic.workstation;
        WindowDirectory& windows = *clinic.windows;
        // The board comes first here.
        QWidget* first = windows.showFirstWindow(false);
        frmOrtivue& board = windows.board();
        QCOMPARE(first, &board);
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        // The visit search leads to the bookmark window.
        QVERIFY(board.OrtivueCom(frmOrtivue::SearchVisit)->isEnabled());
        QVERIFY(board.OrtivueCom(frmOrtivue::SaveTitle)->isEnabled());
        // The title window opens once: a second click brings the same one back.
        board.OrtivueCom(frmOrtivue::LoadTitle)->click();
        // Returns the title window the click opened, which the second click must bring back
        // unchanged.
        frmDentalTitle* titles = &windows.showTitleWindow();
        QVERIFY(titles->isVisible());
        board.OrtivueCom(frmOrtivue::LoadTitle)->click();
        QCOMPARE(&windows.showTitleWindow(), titles);
        titles->close();
        QVERIFY(board.changeFolderButton()->isEnabled());
        QVERIFY(board.OrtivueCom(frmOrtivue::OneScreenCapture)->isEnabled());

        // A chart number's pictures by double-click.
        board.OrtivueCom(frmOrtivue::LoadByChart)->click();
        // Typing the chart number must select its row. A click and a double-click on that row then
        // load the chart's 8 pictures.
        QTest::keyClicks(board.MaskEdBox1(), QStringLiteral("1002"));
        QTableWidget* list = board.vaSpread3();
        const QRect cell = list->visualItemRect(list->item(list->currentRow(), 0));
        QVERIFY(list->currentRow() >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(board.rules().filledSlots().size(), 8);
        // Selects board slots 1 to 3, the oldest selections pushed out later.
        for (int slot : {1, 2, 3})
            QTest::mouseClick(board.Capture_Lead(slot), Qt::LeftButton, {}, QPoint(20, 20));

        // The board printed, through the print preview, to a PDF file.
        const QString pdf = clinic.folder.file(QStringLiteral("board.pdf"));
        const QString printedPdf = clinic.folder.file(QStringLiteral("board-printed.pdf"));
        int printedPictures = -1;
        // The busy panel lets events run before the preview opens: look until it is there.
        std::function<void(int)> inPreview = [&](int triesLeft) {
            auto* preview = qobject_cast<frmSpreadPreview*>(QApplication::activeModalWidget());
            if (!preview || !preview->SourceSpread) {
                if (triesLeft > 0)
                    QTimer::singleShot(20, [&, triesLeft] { inPreview(triesLeft - 1); });
                return;
            }
            printedPictures = 0;
            // holdsPicture() adds 1 for each cell holding a picture.
            for (const SheetCell& cell : preview->SourceSpread->cells())
                printedPictures += cell.picture.holdsPicture();
            // The queued input answers the asker's file-name question for the PDF export.
            clinic.asker.queueInput(pdf);
            preview->saveAsPdf();
            // And printed, the print dialog's "Print" going to a PDF file too.
            preview->printer().setOutputFormat(QPrinter::PdfFormat);
            preview->printer().setOutputFileName(printedPdf);
            // A zero timer fires inside the print dialog's own modal loop and clicks Command2
            // there.
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<PrintDlg*>(QApplication::activeModalWidget()))
                    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
            });
            preview->clickButton(frmSpreadPreview::PrintCol);
            preview->close();
        };
        // Polling is scheduled before the click, because the click blocks in modal loops until the
        // preview closes.
        QTimer::singleShot(0, [&] { inPreview(500); });
        clinic.asker.queueAnswer(AskAnswer::No); // every picture on the board
        board.OrtivueCom(frmOrtivue::Print)->click();
        // 8 is every filled slot, not just the three selected, as the No answer asks.
        QCOMPARE(printedPictures, 8);
        // More than 1000 bytes shows each PDF got real pages.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(QFileInfo(printedPdf).size() > 1000);
        // Each left one line in the audit trail.
        {
            DbError error;
            auto connection =
                ws.db().open(ws.currentSetup().Path_ChartGrp(), DbAccess::ReadOnly, DbTables::Register, error);
            QVERIFY(connection);
            QSqlQuery query;
            QVERIFY(connection->exec(query, QStringLiteral("select action, detail from picture_audit order by action"),
                                     {}, error));
            QStringList lines;
            while (query.next())
                lines << query.value(0).toString() + u' ' + query.value(1).toString();
            // Ordered by action: exactly one export line and one print line.
            QCOMPARE(lines, (QStringList{QStringLiteral("export board"), QStringLiteral("print board")}));
        }
        // The busy panel must be gone once printing is done.
        QVERIFY(!board.SSPanel2()->isVisible());

        // To the capture window, where two selections push the oldest board ones out.
        board.OrtivueCom(frmOrtivue::OneScreenCapture)->click();
        QVERIFY(!board.isVisible());
        frmOrtivue* seen = &board;
        frmCaptureOnly* capture = windows.captureWindow().window();
        QVERIFY(capture && capture->isVisible());
        for (int slot : {9, 10}) {
            // Each capture slot gets board slot 4's picture and is marked as holding one before
            // the click selects it.
            capture->Capture_Lead(slot)->setPicture(board.Capture_Lead(4)->picture());
            ws.capture.Pic_In[slot] = kTrue;
            QTest::mouseClick(capture->Capture_Lead(slot), Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Selections are shared across windows, five at a time, and capture slots 9 and 10 show up
        // as 29 and 30. Board slot 1, the oldest, is pushed out and unselected.
        QCOMPARE(ws.globals.Sel_Order, (std::array<qint16, 5>{0, 2, 3, 29, 30}));
        QCOMPARE(ws.globals.Cmp_Sel[1], kFalse);
        QVERIFY(!board.Capture_Lead(1)->isSelected());

        // The board's fifth selection pushes out a capture slot, in the capture window too.
        board.show();
        for (int slot : {5, 6, 7})
            QTest::mouseClick(board.Capture_Lead(slot), Qt::LeftButton, {}, QPoint(20, 20));
        // Board slots 5, 6 and 7 push out 2, 3 and 29, so capture slot 9 loses its selection in
        // both records and on screen.
        QCOMPARE(ws.globals.Sel_Order, (std::array<qint16, 5>{0, 30, 5, 6, 7}));
        QCOMPARE(ws.capture.Pic_Sel[9], kFalse);
        QVERIFY(!capture->Capture_Lead(9)->isSelected());
        board.hide();

        // Closing the capture window brings the board back, its pictures kept.
        capture->close();
        // QTRY because the board comes back through events after the close.
        QTRY_VERIFY(seen->isVisible());
        QCOMPARE(board.rules().filledSlots().size(), 8);

        // The main window and its "프로그램" menu lead back to the board, emptied on the way.
        board.OrtivueCom(frmOrtivue::MainScreen)->click();
        MDI_Main& main = windows.mainWindow();
        QVERIFY(main.isVisible() && !board.isVisible());
        // The board is emptied on the way to the main window.
        QVERIFY(board.rules().filledSlots().isEmpty());
        QAction* back = main.findChild<QAction*>(QStringLiteral("Menu_W_P_Ortivue"));
        QVERIFY(back && back->isEnabled());
        // The menu action brings the board back and hides the main window.
        back->trigger();
        QVERIFY(board.isVisible() && !main.isVisible());
        board.OrtivueCom(frmOrtivue::MainScreen)->click();
        // Closing the main window also shows the board again.
        main.close();
        QVERIFY(board.isVisible());
    }
};

// QTEST_MAIN makes the QApplication that the widgets need and runs both tests.
QTEST_MAIN(BoardRoadTest)
#include "BoardRoadTest.moc"
