/*
 * Drives the frmOrtivue board window end to end with simulated mouse, keyboard and menu input over
 * a real title folder. It checks the layout, loading by chart number, slot clicks and drags,
 * effects and saving, hand-offs to the viewer, slideshow and printing, file deletion and changing
 * the folder. Fixture writes a setup database, starts the workstation and fills the title folder
 * with pictures and with files that do not load. It then builds the board with Links callbacks
 * that record each hand-off in called, viewed or printed. The scripted asker replays queued
 * answers and records each question. Results are read back from the globals, the slot PictureBoxes
 * and the board's child widgets.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ortivue;

namespace {

// Left half red, right half blue: a mirror shows at once.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

bool near(QColor a, QColor b)
{
    // A tolerance of 40 per channel absorbs JPEG loss in saved and reloaded pictures.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// A clinic whose title folder holds real picture files, and the board over it with links
// that record what they were asked.
struct Fixture {
    // workstation and titles use folder, so folder comes first. board is declared last, so it is
    // destroyed first, before the workstation it uses and the members its links write into.
    test::TempFolder folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    QString titles = folder.file(QStringLiteral("pictures"));
    QStringList called;
    // Lets laysOutTheBoard show that the intro link runs only after the board is on screen.
    QStringList calledAtShow; // what was called by the time the board was shown
    QList<QList<Picture>> viewed;
    QList<BoardPrintCell> printed;
    QString chosenFolder; // what the folder dialog chooses
    std::unique_ptr<frmOrtivue> board;

    Fixture()
    {
        QDir(folder.path()).mkdir(QStringLiteral("pictures"));
        // The setup database has to exist before startUp, so the workstation starts with the
        // clinic name used as the window title and with this title folder.
        test::writeSetupDatabase(workstation.db(), folder.file(QStringLiteral("setup.mdb")),
                                 {{6, QStringLiteral("오르티뷰 치과")}, {40, titles}});
        workstation.startUp();
        // Chart 1001 gets five good pictures and chart 2002 gets one; 1001.b is added below as a
        // file that will not load.
        for (const char* name : {"1001.a", "1001.c", "1001.d", "1001.e", "1001.f", "2002.a"})
            writePicture(QString::fromUtf8(name));
        // 1001.b is listed but cannot load, so loading chart 1001 fills slots 1 to 5 with a, c, d,
        // e and f.
        QFile truncated(QDir(titles).filePath(QStringLiteral("1001.b")));
        truncated.open(QIODevice::WriteOnly);
        truncated.write(QByteArray("\xFF\xD8\xFF\xE0 cut short", 14));
        truncated.close();
        // A name without "." and one with characters the clinic's old code page lacks.
        QFile emoji(QDir(titles).filePath(QString::fromUtf8("zz\xF0\x9F\x98\x80.jpg")));
        emoji.open(QIODevice::WriteOnly);
        emoji.write("not a picture either");
        emoji.close();
        // A file without a dot and without picture content; it sorts after 2002.a.
        QFile notes(QDir(titles).filePath(QStringLiteral("readme")));
        notes.open(QIODevice::WriteOnly);
        notes.write("no picture");
        notes.close();

        frmOrtivue::Links links;
        // Open_Mode is recorded at call time, so the capture and scan buttons show up as "capture
        // 0" and "capture 1".
        links.showCapture = [this] { called << QStringLiteral("capture %1").arg(workstation.globals.Open_Mode); };
        links.showMain = [this] { called << QStringLiteral("main"); };
        links.showIntro = [this] { called << QStringLiteral("intro"); };
        links.endProgram = [this] { called << QStringLiteral("end"); };
        // Title_Path is changed only when a test has filled chosenFolder; while chosenFolder is
        // empty the folder stays as it was.
        links.chooseTitleFolder = [this] {
            if (!chosenFolder.isEmpty())
                workstation.globals.Title_Path = chosenFolder;
        };
        links.showViewer = [this](const QList<Picture>& pictures) { viewed << pictures; };
        // Whether SSPanel2 is visible is recorded at the moment of the preview as "busy 1" or
        // "busy 0".
        links.printPreview = [this](const QList<BoardPrintCell>& cells) {
            printed = cells;
            called << QStringLiteral("busy %1").arg(board->SSPanel2()->isVisible());
        };
        board = std::make_unique<frmOrtivue>(workstation, links);
        board->show();
        // Taken straight after show(), before any event is processed, so a link called during
        // construction or show would appear here.
        calledAtShow = called;
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        // The about panel follows the board's first paint.
        QTRY_VERIFY(called.contains(QStringLiteral("intro")));
    }

    void writePicture(const QString& name, QSize size = QSize(800, 600))
    {
        // The save result is ignored. The default 800x600 size gives full pictures larger than a
        // slot.
        savePictureJpeg(Picture(halves(size)), QDir(titles).filePath(name), 2);
    }
    // Capture_Lead(k) is board slot k, and index 0 is the search panel's preview.
    PictureBox* slot(int k) const { return board->Capture_Lead(k); }
    QPoint centreOf(int k) const { return slot(k)->rect().center(); }
    // Linear search of the board's file list; -1 when the name is not listed.
    int row(const QString& name) const
    {
        const auto& files = board->fileList().files();
        for (int r = 0; r < files.size(); ++r)
            if (files[r].name == name)
                return r;
        return -1;
    }
    // Clicks at the slot's centre, in the slot's own coordinates.
    void click(int k, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(slot(k), button, {}, centreOf(k)); }
    // Loads the run of files of the chart number that `typed` finds, by double-click.
    void loadByChart(const QString& typed)
    {
        board->OrtivueCom(frmOrtivue::LoadByChart)->click();
        // Typing moves the list's current row to the first file that matches. That row is clicked
        // and then double-clicked, and the double-click loads the chart's run of files into the
        // slots.
        QTest::keyClicks(board->MaskEdBox1(), typed);
        QTableWidget* list = board->vaSpread3();
        const QRect cell = list->visualItemRect(list->item(list->currentRow(), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

class BoardWindowTest : public QObject {
    Q_OBJECT

private slots:
    void laysOutTheBoard()
    {
        Fixture f;
        QCOMPARE(f.board->windowTitle(), QStringLiteral("오르티뷰 치과"));
        QCOMPARE(f.called, QStringList{QStringLiteral("intro")});
        QVERIFY(f.calledAtShow.isEmpty()); // not before the board was on screen
        // Slots are 2295x1725 twips on a pitch of 2280 across and 1710 down, starting at (2730,
        // 30). Slot 7 is row 1, column 2: x = 2730 + 2 * 2280 = 7290 and y = 30 + 1710 = 1740.
        // Slot 20 is row 4, column 3, at (9570, 6870).
        QCOMPARE(f.slot(1)->geometry(), twipsRect(2730, 30, 2295, 1725));
        QCOMPARE(f.slot(20)->geometry(), twipsRect(9570, 6870, 2295, 1725));
        QCOMPARE(f.slot(7)->geometry().topLeft(), twipsRect(7290, 1740, 1, 1).topLeft());
        QCOMPARE(f.board->SelectCom(4)->geometry(), twipsRect(2250, 6870, 495, 615));
        // The Exit button sits below twelve buttons spaced 585 twips apart, starting at 780.
        QCOMPARE(f.board->OrtivueCom(frmOrtivue::Exit)->geometry(), twipsRect(0, 780 + 585 * 12, 2205, 885));
        QCOMPARE(f.board->OrtivueCom(frmOrtivue::LoadByChart)->text(), QStringLiteral("챠트번호로 불러오기"));
        QVERIFY(!f.board->SSPanel1()->isVisible());
        // Buttons whose windows are not linked stay disabled.
        QVERIFY(!f.board->OrtivueCom(frmOrtivue::LoadTitle)->isEnabled());
        QVERIFY(!f.board->OrtivueCom(frmOrtivue::SaveTitle)->isEnabled());
        QVERIFY(!f.board->OrtivueCom(frmOrtivue::SearchVisit)->isEnabled());
        // Print is enabled because this fixture links printPreview.
        QVERIFY(f.board->OrtivueCom(frmOrtivue::Print)->isEnabled());

        QStringList menu;
        for (QAction* action : f.board->EventMenu()->actions())
            menu << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + u' ' + action->text());
        QCOMPARE(menu,
                 (QStringList{"MenuUD 상하 뒤집기", "MenuLR 좌우 뒤집기", "MenuBW 흑백으로", "MenuNT 네거티브",
                              "MenuSP 선명하게", "MenuES 엠보싱", "-", "MenuRP 원래대로....", "-", "MenuWT 저장",
                              "MenuHistory 그림 이력", "MenuAdjust 조정", "MenuPriorStudies 이전 검사 불러오기"}));
    }

    void historyEntryOpensTheSelectedPicturesHistory()
    {
        Fixture f;
        QAction* history = f.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuHistory"));
        // The fixture links no showPictureHistory, so the entry is disabled.
        QVERIFY(!history->isEnabled()); // no history window wired in this fixture
        // The first board is destroyed before a second one is built on the same workstation with
        // only the history link set.
        f.board.reset();
        QStringList opened;
        frmOrtivue::Links links;
        links.showPictureHistory = [&opened](const QString& chartNo, const QString& path) {
            opened << chartNo << path;
        };
        f.board = std::make_unique<frmOrtivue>(f.workstation, links);
        f.board->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.board.get()));
        history = f.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuHistory"));
        QVERIFY(history->isEnabled());
        history->trigger();
        // With nothing selected, the history entry asks for a selection and opens nothing.
        QVERIFY(opened.isEmpty());
        QCOMPARE(f.asker.questions().last().text, QStringLiteral("이력을 볼 그림을 선택하세요."));

        f.loadByChart(QStringLiteral("1001"));
        f.click(3);
        history->trigger();
        // The link gets the chart number and the full path of slot 3's file.
        QCOMPARE(opened, (QStringList{"1001", QDir(f.titles).filePath(f.workstation.globals.Cmp_Nm[3])}));
    }

    void doubleClickLoadsTheChartNumbersFiles()
    {
        Fixture f;
        f.loadByChart(QStringLiteral("1001"));
        const GlobalModule& globals = f.workstation.globals;
        // The cut-short file is listed but takes no slot; 2002.a is another chart number.
        QStringList names;
        for (int k = 1; k <= 6; ++k)
            names << globals.Cmp_Nm[k];
        // Five loadable files fill slots 1 to 5 in list order, and slot 6 stays empty.
        QCOMPARE(names, (QStringList{"1001.a", "1001.c", "1001.d", "1001.e", "1001.f", ""}));
        QVERIFY(f.slot(5)->holdsPicture());
        QVERIFY(!f.slot(6)->holdsPicture());
        QCOMPARE(f.slot(1)->picture().width(), 800); // the full picture is kept for effects and saving
        // Loading by double-click closes the search panel.
        QVERIFY(!f.board->searchPanelOpen());
        QVERIFY(!f.board->SSPanel1()->isVisible());
        QVERIFY(f.row(QStringLiteral("readme")) >= 0);
    }

    void clicksOnSlotsPlaceSuccessiveFilesWithThePanelOpen()
    {
        Fixture f;
        f.board->OrtivuePanel_Click();
        // The first panel click opens the search panel; this kind of loading is not by
        // double-click.
        QVERIFY(f.board->SSPanel1()->isVisible());
        QVERIFY(!f.board->doubleClickLoading());
        QTest::keyClicks(f.board->MaskEdBox1(), QStringLiteral("1001.d"));
        // Typing a full name moves the active row to that file and shows it in the preview slot 0.
        QCOMPARE(f.board->activeRow(), f.row(QStringLiteral("1001.d")));
        QVERIFY(f.board->Capture_Lead(0)->holdsPicture()); // the preview
        f.click(3);
        f.click(9);
        // Each slot click places the active row's file and advances the row by one, so slot 9 gets
        // 1001.e.
        QCOMPARE(f.workstation.globals.Cmp_Nm[3], QStringLiteral("1001.d"));
        QCOMPARE(f.workstation.globals.Cmp_Nm[9], QStringLiteral("1001.e"));
        // Onto a filled slot: asked first; No keeps it, and the row still moves on.
        f.board->setActiveRow(f.row(QStringLiteral("2002.a")));
        f.asker.queueAnswer(AskAnswer::No);
        f.click(3);
        QCOMPARE(f.workstation.globals.Cmp_Nm[3], QStringLiteral("1001.d"));
        // Declining to overwrite still advances the row, from 2002.a to readme.
        QCOMPARE(f.board->activeRow(), f.row(QStringLiteral("readme")));
        // Files that are no pictures leave the slots as they were.
        f.click(4);
        // readme is not a picture, so slot 4 stays empty, and the row moves on to the file with
        // the non-ASCII name.
        QVERIFY(!f.slot(4)->holdsPicture());
        QCOMPARE(f.workstation.globals.Cmp_Nm[4], QString());
        QCOMPARE(f.board->activeRow(), f.row(QString::fromUtf8("zz\xF0\x9F\x98\x80.jpg")));
        f.asker.queueAnswer(AskAnswer::Yes); // overwrite, but the file does not load
        f.click(3);
        // A Yes on a file that does not load still keeps slot 3's picture and name.
        QCOMPARE(f.workstation.globals.Cmp_Nm[3], QStringLiteral("1001.d"));
        QVERIFY(f.slot(3)->holdsPicture());
        f.board->OrtivuePanel_Click();
        // A second panel click closes the panel.
        QVERIFY(!f.board->searchPanelOpen());
    }

    void mouseDragsMoveAndClicksSelect()
    {
        Fixture f;
        f.loadByChart(QStringLiteral("1001"));
        QVERIFY(f.slot(1)->holdsPicture());

        // A real drag: press on slot 1, move across the board, release over slot 10.
        const QPoint target = f.slot(1)->mapFromGlobal(f.slot(10)->mapToGlobal(f.centreOf(10)));
        QTest::mousePress(f.slot(1), Qt::LeftButton, {}, f.centreOf(1));
        QTest::mouseMove(f.slot(1), target);
        QTest::mouseRelease(f.slot(1), Qt::LeftButton, {}, target);
        QVERIFY(!f.slot(1)->holdsPicture());
        QVERIFY(f.slot(10)->holdsPicture());
        QCOMPARE(f.workstation.globals.Cmp_Nm[10], QStringLiteral("1001.a"));

        // Released off the slots (over the buttons): nothing moves.
        const QPoint offBoard = f.slot(2)->mapFromGlobal(f.board->OrtivueCom(0)->mapToGlobal(QPoint(5, 5)));
        QTest::mousePress(f.slot(2), Qt::LeftButton, {}, f.centreOf(2));
        QTest::mouseRelease(f.slot(2), Qt::LeftButton, {}, offBoard);
        QVERIFY(f.slot(2)->holdsPicture());

        f.click(2);
        f.click(10);
        QVERIFY(f.slot(2)->isSelected() && f.slot(10)->isSelected());
        // Cmp_Sel in the globals mirrors a slot's selection.
        QCOMPARE(f.workstation.globals.Cmp_Sel[2], kTrue);
        f.click(10);
        QVERIFY(!f.slot(10)->isSelected());
        f.click(20); // empty: nothing to select
        QVERIFY(!f.slot(20)->isSelected());

        // Onto a filled, selected slot, answering Yes.
        f.asker.queueAnswer(AskAnswer::Yes);
        // Slot 3 holds 1001.d after the load. Dropping it on filled and selected slot 2 asks
        // first; Yes overwrites slot 2, deselects it and empties slot 3.
        const QPoint onto2 = f.slot(3)->mapFromGlobal(f.slot(2)->mapToGlobal(f.centreOf(2)));
        QTest::mousePress(f.slot(3), Qt::LeftButton, {}, f.centreOf(3));
        QTest::mouseRelease(f.slot(3), Qt::LeftButton, {}, onto2);
        QCOMPARE(f.asker.questions().last().title, QStringLiteral("주의!"));
        QCOMPARE(f.workstation.globals.Cmp_Nm[2], QStringLiteral("1001.d"));
        QVERIFY(!f.slot(2)->isSelected());
        QVERIFY(!f.slot(3)->holdsPicture());
    }

    void effectAndSaveWriteTheFullPictureBack()
    {
        Fixture f;
        // A 2000x1500 picture, so the test can show that save writes the full size and not a
        // slot-sized copy.
        f.writePicture(QStringLiteral("3003.big"), QSize(2000, 1500));
        f.loadByChart(QStringLiteral("3003"));
        QCOMPARE(f.workstation.globals.Cmp_Nm[1], QStringLiteral("3003.big"));
        f.click(1);
        QAction* mirror = f.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuLR"));
        QAction* save = f.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuWT"));
        QAction* restore = f.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuRP"));
        mirror->trigger();
        save->trigger();
        QVERIFY(f.asker.questions().isEmpty());

        Picture saved;
        QCOMPARE(loadPictureFile(QDir(f.titles).filePath(QStringLiteral("3003.big")), saved), 0);
        QCOMPARE(saved.width(), 2000);
        QCOMPARE(saved.height(), 1500);
        // Columns 20 and 1980 of the saved file come out swapped (blue, then red), which proves
        // the mirror was written.
        QVERIFY(near(saved.image().pixelColor(20, 750), Qt::blue));
        QVERIFY(near(saved.image().pixelColor(1980, 750), Qt::red));

        restore->trigger();
        // Restore brings back the loaded picture even after the save.
        QVERIFY(near(f.slot(1)->picture().image().pixelColor(20, 750), Qt::red));

        // A file that vanished with its folder: the failure is told.
        QVERIFY(QDir(f.titles).removeRecursively());
        save->trigger();
        QCOMPARE(f.asker.questions().size(), 1);
        QVERIFY(f.asker.questions()[0].text.contains(QStringLiteral("3003.big")));
    }

    void selectionGoesToTheViewerAndRowButtons()
    {
        Fixture f;
        f.loadByChart(QStringLiteral("1001"));
        f.click(3);
        // Slot 3 is selected first and slot 1 second; the right-click on slot 2 then opens the
        // viewer.
        f.click(1);
        f.click(2, Qt::RightButton);
        QCOMPARE(f.viewed.size(), 1);
        // Two pictures go to the viewer, and the first is slot 1's although slot 3 was selected
        // first.
        QCOMPARE(f.viewed[0].size(), 2);
        QVERIFY(f.viewed[0][0].samePictureAs(f.slot(1)->picture())); // slot order, not selection order

        f.board->SelectCom(1)->click(); // slots 5 to 8: one picture
        QCOMPARE(f.viewed.last().size(), 1);
        // Row 3 (slots 13 to 16) holds no picture, so no viewer call is made.
        f.board->SelectCom(3)->click(); // empty row: nothing
        QCOMPARE(f.viewed.size(), 2);
    }

    void slideshowShowsTheChosenPictures()
    {
        Fixture f;
        f.loadByChart(QStringLiteral("1001"));
        f.click(2);
        int shown = -1;
        bool running = false;
        // The zero-delay timer runs inside the modal viewer's own event loop. It reads the
        // viewer's state and hides it, so click() can return.
        QTimer::singleShot(0, [&] {
            auto* viewer = qobject_cast<frmPicShow*>(QApplication::activeModalWidget());
            if (!viewer)
                return;
            shown = viewer->TempLead().count();
            running = viewer->slideshow().has_value();
            viewer->hide();
        });
        // No picks all pictures, so the count is 5 although only slot 2 is selected.
        f.asker.queueAnswer(AskAnswer::No); // all pictures
        f.board->OrtivueCom(frmOrtivue::Slideshow)->click();
        QCOMPARE(f.asker.questions()[0].title, QStringLiteral("타이틀 쇼 그림선택"));
        QCOMPARE(f.asker.questions()[0].buttons, AskButtons::YesNoCancel);
        QCOMPARE(shown, 5);
        QVERIFY(running);
        QCOMPARE(f.workstation.globals.PicShow_Count, qint16(5));

        f.asker.queueAnswer(AskAnswer::Cancel);
        // Cancel opens no modal viewer, so the test cannot hang; only the question is added.
        f.board->OrtivueCom(frmOrtivue::Slideshow)->click(); // no viewer, nothing waits
        QCOMPARE(f.asker.questions().size(), 2);
    }

    void printTakesTheChosenSlotsInOrder()
    {
        Fixture f;
        // Seven 5005 files fill slots 1 to 7, enough to reach a second print row.
        for (const char* name : {"5005.1", "5005.2", "5005.3", "5005.4", "5005.5", "5005.6", "5005.7"})
            f.writePicture(QString::fromUtf8(name), QSize(64, 48));
        f.loadByChart(QStringLiteral("5005"));
        f.asker.queueAnswer(AskAnswer::No);
        f.board->OrtivueCom(frmOrtivue::Print)->click();
        QCOMPARE(f.asker.questions()[0].title, QStringLiteral("프린트 그림선택"));
        // The busy panel was visible while the preview ran and is hidden again afterwards.
        QVERIFY(f.called.contains(QStringLiteral("busy 1")));
        QVERIFY(!f.board->SSPanel2()->isVisible());
        QCOMPARE(f.printed.size(), 7);
        // Index 3 sits at column 2 + 3 = 5, row 4; index 6 sits at column 2 + 2 = 4, row 4 + 2 =
        // 6.
        QCOMPARE(f.printed[3].column, 5);
        QCOMPARE(f.printed[3].row, 4);
        QCOMPARE(f.printed[6].column, 4);
        QCOMPARE(f.printed[6].row, 6);
        QCOMPARE(f.printed[6].name, QStringLiteral("5005.7"));
        QCOMPARE(f.printed[6].file, QDir(f.titles).filePath(QStringLiteral("5005.7")));
    }

    void nameIndexSearchesThePickedChartNumber()
    {
        Fixture f;
        f.board->OrtivuePanel_Click();
        // A stale value lets the test show that the chart number is cleared before the search
        // window opens.
        f.workstation.program.Sel_ChtNo = QStringLiteral("stale");
        bool searched = false;
        // Runs inside the modal search window's event loop. It checks that Sel_ChtNo was cleared,
        // picks "2002" and closes the window.
        QTimer::singleShot(0, [&] {
            QWidget* search = QApplication::activeModalWidget();
            if (!search)
                return;
            searched = f.workstation.program.Sel_ChtNo.isEmpty(); // the state was cleared first
            f.workstation.program.Sel_ChtNo = QStringLiteral("2002");
            search->close();
        });
        f.board->nameIndexButton()->click();
        QVERIFY(searched);
        QCOMPARE(f.board->MaskEdBox1()->text(), QStringLiteral("2002"));
        // The picked number goes into the edit box, which moves the active row to 2002.a.
        QCOMPARE(f.board->activeRow(), f.row(QStringLiteral("2002.a")));
    }

    void deleteAsksAndRefreshesTheList()
    {
        Fixture f;
        f.board->OrtivuePanel_Click();
        const int row = f.row(QStringLiteral("1001.c"));
        f.board->setActiveRow(row);
        f.asker.queueAnswer(AskAnswer::Yes);
        f.board->deleteButton()->click();
        const Question& asked = f.asker.questions()[0];
        QCOMPARE(asked.text, QStringLiteral("그림화일 '") + QDir(f.titles).filePath(QStringLiteral("1001.c")) +
                                 QStringLiteral("'을 삭제합니다"));
        QCOMPARE(asked.title, QStringLiteral("그림화일 삭제"));
        // The question's default answer is No; here Yes is queued.
        QCOMPARE(asked.defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
        QVERIFY(!QFile::exists(QDir(f.titles).filePath(QStringLiteral("1001.c"))));
        QCOMPARE(f.row(QStringLiteral("1001.c")), -1);
        // After the deletion, the active row keeps its index, which now points at the next file.
        QCOMPARE(f.board->activeRow(), row);

        // Removed by another program meanwhile: told, and the list catches up.
        QFile::remove(QDir(f.titles).filePath(QStringLiteral("1001.d")));
        f.asker.queueAnswer(AskAnswer::Yes);
        f.board->deleteButton()->click();
        QCOMPARE(f.asker.questions().last().text,
                 QStringLiteral("삭제를 하지 못했습니다. 읽기 전용이거나 CD_ROM안의 그림인지 확인을 하세요"));
        QCOMPARE(f.row(QStringLiteral("1001.d")), -1);
        QCOMPARE(f.board->vaSpread3()->rowCount(), f.board->fileList().count());
    }

    void missingTitleFolderGivesAnEmptyListAndAMessage()
    {
        Fixture f;
        // Pointing the globals at a missing folder makes the next panel open find nothing.
        f.workstation.globals.Title_Path = f.folder.file(QStringLiteral("gone"));
        f.board->OrtivuePanel_Click();
        QCOMPARE(f.board->vaSpread3()->rowCount(), 0);
        QCOMPARE(f.asker.questions().size(), 1);
        QVERIFY(f.asker.questions()[0].text.contains(QStringLiteral("경로 변경")));
        // With an empty list there is no active row, so clicking a slot places nothing.
        f.click(1); // no active row: nothing happens
        QVERIFY(!f.slot(1)->holdsPicture());
    }

    void changedTitleFolderRefillsTheListAndIsKept()
    {
        Fixture f;
        f.board->OrtivuePanel_Click();
        QVERIFY(f.board->changeFolderButton()->isEnabled());
        const QString other = f.folder.file(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QFile(QDir(other).filePath(QStringLiteral("7007.a"))).open(QIODevice::WriteOnly);

        // chosenFolder is still empty, so the folder stays the same and no TitlePath.ini is
        // written.
        f.board->changeFolderButton()->click(); // the same folder again: nothing changes
        QVERIFY(!QFile::exists(f.folder.file(QStringLiteral("TitlePath.ini"))));
        f.chosenFolder = other;
        f.board->changeFolderButton()->click();
        QCOMPARE(f.board->vaSpread3()->rowCount(), 1);
        QCOMPARE(f.board->vaSpread3()->item(0, 0)->text(), QStringLiteral("7007.a"));
        QFile kept(f.folder.file(QStringLiteral("TitlePath.ini")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The new folder is written to TitlePath.ini in the workstation folder, followed by CRLF.
        QCOMPARE(QString::fromUtf8(kept.readAll()), other + QStringLiteral("\r\n"));
    }

    // "사진 화일명 표시": each name shows whole in its slot, long ones too.
    void fileNamesShowWholeInTheirSlots()
    {
        Fixture f;
        const QString name = QStringLiteral("12345678.2026121399_상악정면_확대.jpg");
        f.writePicture(name);
        // loadTitlePictures fills slots 1 and 2 in list order.
        f.board->loadTitlePictures({QStringLiteral("1001.c"), name});
        QVERIFY(f.slot(2)->holdsPicture());
        f.board->OrtivueCom(frmOrtivue::ShowNames)->click();
        for (int k : {1, 2}) {
            QLabel* label = f.board->nameLabel(k);
            QVERIFY(label->isVisible());
            // The label's text must fit its contents width, and the label must lie inside its slot
            // and be at least min(151, slot width) wide and 20 tall.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->text()));
            QVERIFY(f.slot(k)->rect().contains(label->geometry()));
            QVERIFY(label->width() >= qMin(151, f.slot(k)->width()) && label->height() >= 20);
        }
        QCOMPARE(f.board->nameLabel(2)->text(), name);
    }

    void buttonsLeadToTheOtherWindows()
    {
        Fixture f;
        f.loadByChart(QStringLiteral("1001"));
        f.click(1);
        f.board->OrtivueCom(frmOrtivue::ShowNames)->click();
        QVERIFY(f.board->nameLabel(2)->isVisible());
        QCOMPARE(f.board->nameLabel(2)->text(), QStringLiteral("1001.c"));
        // Only selected slot 1 is emptied; slot 2 keeps its picture.
        f.board->OrtivueCom(frmOrtivue::RemoveSelected)->click();
        QVERIFY(!f.slot(1)->holdsPicture());
        QVERIFY(f.slot(2)->holdsPicture());

        f.board->OrtivueCom(frmOrtivue::OneScreenCapture)->click();
        QVERIFY(!f.board->isVisible());
        // OneScreenCapture hides the board and calls showCapture with Open_Mode 0.
        QVERIFY(f.slot(2)->holdsPicture()); // hiding keeps the slots
        f.board->show();
        f.board->OrtivueCom(frmOrtivue::OneScreenScan)->click();
        // OneScreenScan empties the slots and calls showCapture with Open_Mode 1.
        QVERIFY(!f.slot(2)->holdsPicture()); // emptied
        f.board->show();
        f.board->OrtivueCom(frmOrtivue::MainScreen)->click();
        QVERIFY(!f.board->isVisible());
        f.board->show();
        f.board->OrtivueCom(frmOrtivue::Exit)->click();
        // Each button's link was called once, in click order, after the intro link from the first
        // paint.
        QCOMPARE(f.called, (QStringList{"intro", "capture 0", "capture 1", "main", "end"}));
    }
};

// Widgets are created, so a full QApplication is needed.
QTEST_MAIN(BoardWindowTest)
#include "BoardWindowTest.moc"
