/*
 * Drives the bookmark window through the program's own wiring with Qt Test. A Program fixture
 * builds a clinic database, a temporary settings file and the window directory; each test slot
 * then files visit pictures, opens windows, clicks buttons and pictures, and checks the shared
 * workstation globals, painted colours and file contents. Helpers compare centre pixels within a
 * tolerance, count the pictures on a bookmark page, and catch the modal enlarged viewer with a
 * polling timer so its pictures can be read before it is closed. Data-driven slots repeat a test
 * once per backend or once per way of opening the board's viewer.
 */
#include "app/WindowDirectory.h"
#include "capture/BookmarkCopies.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmBookMark.h"
#include "capture/frmCaptureOnly.h"
#include "platform/picture/PictureFile.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "support/TempFolder.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// How the board shows pictures enlarged.
enum class BoardViewer { SlotPress, RowButton, Slideshow };
// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// they can carry a BoardViewer value in a data row.
Q_DECLARE_METATYPE(BoardViewer)

// The bookmark window as the program wires it: filled by the visit picker, the capture
// window and a folder, selected together with the other windows, and handing its pictures
// to the large view and the enlarged viewer.
class BookmarkRoadTest : public QObject {
    Q_OBJECT

    struct Program {
        // Members are built in declaration order, so clinic and settings must stay above
        // directory: its constructor reads clinic.workstation() and a file inside the temporary
        // settings folder.
        ClinicFixture clinic;
        test::TempFolder settings;
        WindowDirectory directory;
        frmCaptureOnly* capture = nullptr;

        // The directory gets its own ini file in the temporary folder, so device choices made by a
        // test are dropped with that folder rather than written to the machine's normal settings
        // store.
        explicit Program(Backend backend = Backend::Sqlite)
            : clinic(backend)
            , directory(clinic.workstation(),
                        std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat))
        {
        }
        Workstation& ws() { return clinic.workstation(); }
        bool openCapture()
        {
            // A camera is chosen before the first window is shown, so the capture window can open
            // even on a fresh settings file with no stored device.
            directory.chooseTestCameraWhenNoneStored();
            directory.showFirstWindow(true);
            capture = directory.captureWindow().window();
            // Returns false when the directory gives no capture window or it is not exposed within
            // qWaitForWindowExposed's default timeout; callers wrap this in QVERIFY.
            return capture && QTest::qWaitForWindowExposed(capture);
        }
        // Files `count` distinct pictures of patient 1001 on 2024-02-01; their paths.
        QStringList fileVisit(int count)
        {
            // One memo per picture, so `count` decides how many pictures the filed visit holds.
            QStringList memos;
            for (int i = 0; i < count; ++i)
                memos << QStringLiteral("memo %1").arg(i);
            QString error;
            // A filing error is only logged; the paths are still returned, and the test then fails
            // later, where the files are loaded or compared.
            if (!test::fileVisitPictures(clinic, "1001", "홍길동", "20240201", memos, error))
                qWarning("%s", qPrintable(error));
            QStringList paths;
            // Paths follow the folder's naming for chart 1001 and the visit date, numbered from 1:
            // for a count of 3 they end in 1001.202402011, 1001.202402012 and 1001.202402013.
            for (int i = 1; i <= count; ++i)
                paths << clinic.pictureFolder() + QStringLiteral("/1001.20240201%1").arg(i);
            return paths;
        }
        // A picture in a capture slot, as a capture would leave it.
        void fillSlot(int slot, int seed)
        {
            capture->setSlotPicture(slot, test::patternPicture(seed));
            // Pic_In is set by hand next to the picture, since setSlotPicture alone leaves the
            // workstation's record of filled slots untouched.
            ws().capture.Pic_In[static_cast<size_t>(slot)] = kTrue;
        }
        // The capture window's slot pressed with the left button: shown and (de)selected.
        void clickSlot(int slot) { QTest::mouseClick(capture->Capture_Lead(slot), Qt::LeftButton); }
    };

    // The colour in the middle of a box as painted on screen.
    static QColor paintedCentre(QWidget* box)
    {
        // grab() renders the widget into a pixmap, so the colour is the one actually painted,
        // after any scaling the box applies.
        const QImage shot = box->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    // Returns an invalid QColor when loadPictureFile reports a nonzero result, and near() then
    // treats that file as matching nothing.
    static QColor fileCentre(const QString& path)
    {
        Picture picture;
        if (loadPictureFile(path, picture) != 0)
            return {};
        const QImage& image = picture.image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool near(QColor a, QColor b)
    {
        // Each channel must differ by less than 24: (100,100,100) and (120,90,110) count as near,
        // while (100,100,100) and (124,100,100) do not. The tolerance covers JPEG loss and
        // scaling.
        return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 &&
               qAbs(a.blue() - b.blue()) < 24;
    }
    static int shownPictures(frmBookMark& window)
    {
        int count = 0;
        // holdsPicture() converts to 0 or 1, so the sum is the number of boxes on the current page
        // that show a picture.
        for (int k = 0; k < frmBookMark::kPictures; ++k)
            count += window.BookMarkPic(k)->holdsPicture();
        return count;
    }
    // Runs `look` on the enlarged viewer once it is shown modally, then closes it.
    static void whenViewerShown(const std::function<void(frmPicShow&)>& look)
    {
        // The timer has no parent and is started before the click that opens the viewer, because
        // the modal viewer blocks that click until it closes; only a timer firing inside the modal
        // loop can reach it.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
            auto* viewer = qobject_cast<frmPicShow*>(QApplication::activeModalWidget());
            // Keeps polling every 20 ms until the active modal widget is an frmPicShow; any other
            // modal widget is ignored.
            if (!viewer)
                return;
            // The timer is stopped and queued for deletion before `look` runs, so it cannot fire
            // again while `look` works or after the viewer is gone.
            poll->stop();
            poll->deleteLater();
            look(*viewer);
            // Closing the viewer ends its modal loop, which lets the caller's mouseClick return.
            viewer->close();
        });
        poll->start(20);
    }
    // Once the viewer is shown: whether the bookmark window was hidden, and the centre
    // colours of the pictures handed over.
    static void recordViewer(frmBookMark& window, bool& hidden, QList<QColor>& handed)
    {
        // Capturing by reference is sound here because the lambda runs while the caller is still
        // blocked inside the click that opened the viewer.
        whenViewerShown([&window, &hidden, &handed](frmPicShow& viewer) {
            // Read while the viewer is up, so it shows whether the bookmark window was hidden
            // during the viewer, not after it.
            hidden = !window.isVisible();
            for (int i = 0; i < viewer.TempLead().count(); ++i) {
                const QImage image = viewer.TempLead().at(i).image();
                handed << image.pixelColor(image.width() / 2, image.height() / 2);
            }
        });
    }
    static void pickVisit(frmChtNoSer& picker)
    {
        // Types chart number 1001 on the picker's keypad and confirms it with Enter, which fills
        // the date grid.
        for (const char* key : {"1", "0", "0", "1", "Enter"})
            QTest::mouseClick(picker.key(key), Qt::LeftButton);
        // Row 1 of the grid's first column is chosen before OK is pressed; OK loads whichever
        // visit is current.
        picker.dateGrid()->setCurrentCell(1, 0);
        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    }

private Q_SLOTS:
    void visitPickerFillsTheBookmarkWindow_data()
    {
        // Each backend gets two rows: the visit picker opened from the capture window and the same
        // picker opened from the board.
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("fromCapture");
        for (Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "capture window")) << backend << true;
            QTest::newRow(test::rowTag(backend, "board")) << backend << false;
        }
    }
    void visitPickerFillsTheBookmarkWindow()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, fromCapture);
        // Checked before the Program is built, so no fixture is created for a backend this run
        // does not allow.
        ORTIVUE_REQUIRE_BACKEND(backend);
        Program program(backend);
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(12);
        frmChtNoSer* picker = nullptr;
        if (fromCapture) {
            QVERIFY(program.openCapture());
            QTest::mouseClick(program.capture->CaptureCom(frmCaptureOnly::Bookmark), Qt::LeftButton);
            picker = program.capture->findChild<frmChtNoSer*>();
            // The answer is queued after the picker opens but before a visit is picked, because
            // picking is what asks the question; Yes sends the visit to the bookmarks.
            program.clinic.asker().queueAnswer(AskAnswer::Yes);
        } else {
            frmOrtivue& board = program.directory.board();
            board.show();
            QVERIFY(board.OrtivueCom(frmOrtivue::SearchVisit)->isEnabled());
            QTest::mouseClick(board.OrtivueCom(frmOrtivue::SearchVisit), Qt::LeftButton);
            // Opening the search from the board must leave Call_Mode at 0.
            QCOMPARE(program.ws().program.Call_Mode, qint16(0));
            picker = board.findChild<frmChtNoSer*>();
        }
        QVERIFY(picker);
        pickVisit(*picker);

        const QList<Question> asked = program.clinic.asker().questions();
        // Only the capture-window path asks whether to load into the bookmarks or for editing; the
        // board path goes straight to the bookmarks.
        QCOMPARE(asked.size(), fromCapture ? 1 : 0);
        if (fromCapture) {
            QCOMPARE(asked[0].title, QStringLiteral("환자 화상 불러오기"));
            QCOMPARE(asked[0].text, QStringLiteral("확인(Yes) : 비교용으로 북마크에 불러오기\r\n\r\n"
                                                   "아니오(No) : 환자의 화상 수정상태로 불러오기"));
            QVERIFY2(!program.capture->Capture_Lead(1)->holdsPicture(), "the visit went to the bookmarks only");
        }
        frmBookMark* window = program.directory.bookmarkWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("북마크 그림"));
        QCOMPARE(program.ws().globals.BookMark_Open, kTrue);
        // Twelve filed pictures with a page of ten boxes: MaxCount is 12, the first page shows 10
        // and the second 2.
        QCOMPARE(window->MaxCount(), 12);
        QCOMPARE(shownPictures(*window), 10);
        QVERIFY(window->BookmarkCom(frmBookMark::Next)->isEnabled());
        QVERIFY(!window->BookmarkCom(frmBookMark::Previous)->isEnabled());
        // Checks the first and last box of page one against the file the list puts there, by
        // painted colour.
        for (int k : {0, 9}) {
            const QString file = window->list().pageFiles().at(k);
            QVERIFY(files.contains(file));
            QVERIFY2(near(paintedCentre(window->BookMarkPic(k)), fileCentre(file)), qPrintable(file));
        }

        QTest::mouseClick(window->BookmarkCom(frmBookMark::Next), Qt::LeftButton);
        QCOMPARE(shownPictures(*window), 2);
        QVERIFY(!window->BookmarkCom(frmBookMark::Next)->isEnabled());
        QTest::mouseClick(window->BookmarkCom(frmBookMark::Previous), Qt::LeftButton);
        QCOMPARE(shownPictures(*window), 10);
        QVERIFY(!window->BookmarkCom(frmBookMark::Previous)->isEnabled());
        // Twelve reads after paging forward and back: going back to page one reads none of its ten
        // files again.
        QCOMPARE(window->pictureCache().filesRead(), 12);

        QTest::mouseClick(window->BookmarkCom(frmBookMark::Close), Qt::LeftButton);
        // Closing clears BookMark_Open and makes the directory forget the window.
        QCOMPARE(program.ws().globals.BookMark_Open, kFalse);
        QVERIFY(!program.directory.bookmarkWindow());
    }

    void captureEditLoadStillWorks()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        program.fileVisit(2);
        QVERIFY(program.openCapture());
        QTest::mouseClick(program.capture->CaptureCom(frmCaptureOnly::Bookmark), Qt::LeftButton);
        // No loads the visit into the capture slots for editing, so no bookmark window is made.
        program.clinic.asker().queueAnswer(AskAnswer::No);
        pickVisit(*program.capture->findChild<frmChtNoSer*>());
        QVERIFY(!program.directory.bookmarkWindow());
        // QTRY_VERIFY polls until slot 2 has its picture, since the load can finish after
        // pickVisit returns.
        QTRY_VERIFY(program.capture->Capture_Lead(2)->holdsPicture());
        QCOMPARE(program.ws().capture.Cur_ChtNo, QStringLiteral("1001"));
    }

    void addingFromTheCaptureWindowKeepsEverySet()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        QVERIFY(program.openCapture());
        frmCaptureOnly& capture = *program.capture;
        // Slots 1 to 3 get distinct pattern pictures, so colours tell them apart later.
        for (int slot = 1; slot <= 3; ++slot)
            program.fillSlot(slot, slot);
        program.clickSlot(1);
        program.clickSlot(2);
        QToolButton* add = capture.CaptureCom(frmCaptureOnly::AddBookmarks);
        QVERIFY(add->isEnabled());

        // With no bookmark window, pressing Add asks first; No leaves the window unmade and adds
        // nothing.
        program.clinic.asker().queueAnswer(AskAnswer::No);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!program.directory.bookmarkWindow());
        const Question asked = program.clinic.asker().questions().value(0);
        QCOMPARE(asked.text, QStringLiteral("북마크가 없습니다. 북마크를 실행합니다."));
        QCOMPARE(asked.title, QStringLiteral("북마크에 추가하기"));
        QCOMPARE(asked.buttons, AskButtons::YesNo);

        program.clinic.asker().queueAnswer(AskAnswer::Yes);
        QTest::mouseClick(add, Qt::LeftButton);
        frmBookMark* window = program.directory.bookmarkWindow();
        QVERIFY(window);
        // Yes opens the window with just the two selected slots.
        QCOMPARE(window->MaxCount(), 2);

        program.clickSlot(1);
        program.clickSlot(2);
        program.clickSlot(3);
        QTest::mouseClick(add, Qt::LeftButton);
        // An open window takes further additions with no new question, so the count stays at the
        // two asked before.
        QCOMPARE(program.clinic.asker().questions().size(), 2);
        // The list ends with three entries, all distinct, matching capture slots 1 to 3 in order
        // both as painted and as the copy files written for them.
        QCOMPARE(window->MaxCount(), 3);
        const QStringList entries = window->list().entries();
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 3);
        for (int k = 0; k < 3; ++k) {
            const QColor slotColour = paintedCentre(capture.Capture_Lead(k + 1));
            QVERIFY2(near(paintedCentre(window->BookMarkPic(k)), slotColour), qPrintable(QString::number(k)));
            QVERIFY2(near(fileCentre(entries[k]), slotColour), qPrintable(entries[k]));
        }
        QVERIFY(!window->BookmarkCom(frmBookMark::Next)->isEnabled());
    }

    void picturesThatCannotBeAddedAreTold()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        BookmarkCopies copies;
        // Built directly rather than through the directory, with its own BookmarkCopies, so the
        // test controls the folder the copies are written to.
        frmBookMark window(program.ws(), copies, {});
        window.addPictures({test::patternPicture(1)});
        QCOMPARE(window.MaxCount(), 1);
        // A successful addition asks nothing.
        QVERIFY(program.clinic.asker().questions().isEmpty());

        // The private folder is gone and a file stands in its place: nothing can be written.
        QVERIFY(QDir(copies.folder()).removeRecursively());
        // A plain file with the folder's path keeps the copies from being written.
        QFile blocker(copies.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        window.addPictures({test::patternPicture(2), test::patternPicture(3)});
        // Neither failed picture is added, the count stays at 1, and a single message reports how
        // many pictures could not be added.
        QCOMPARE(window.MaxCount(), 1);
        const Question told = program.clinic.asker().questions().value(0);
        QCOMPARE(told.title, QStringLiteral("북마크에 추가하기"));
        QVERIFY2(told.text.startsWith(QStringLiteral("북마크에 추가하지 못한 그림이 2장 있습니다.")), qPrintable(told.text));
        // Removes the blocking file so the folder path is free again.
        QFile::remove(copies.folder());
    }

    void aFifthSelectionAnywhereDropsTheOldestEverywhere()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(4);
        QVERIFY(program.openCapture());
        frmCaptureOnly& capture = *program.capture;
        program.fillSlot(1, 1);
        program.fillSlot(2, 2);
        frmOrtivue& board = program.directory.board();
        // Title_Path must point at the picture folder before loadTitlePictures, which is given
        // bare file names.
        program.ws().globals.Title_Path = program.clinic.pictureFolder();
        QStringList names;
        for (const QString& file : files)
            names << QFileInfo(file).fileName();
        board.loadTitlePictures(names);
        board.show();
        frmBookMark& window = program.directory.showBookmarkWindow();
        // The bookmark window holds the same four visit files the board shows.
        window.replaceWithFiles(files);
        GlobalModule& globals = program.ws().globals;
        auto clickBoard = [&](int slot) { QTest::mouseClick(board.Capture_Lead(slot), Qt::LeftButton); };
        auto clickBookmark = [&](int k) { QTest::mouseClick(window.BookMarkPic(k), Qt::LeftButton); };

        // Four selections across three windows: capture slot 1, bookmark 0, board slot 1, bookmark
        // 1. Sel_Order is compared exactly, so both its entries and their order matter.
        program.clickSlot(1);
        clickBookmark(0);
        clickBoard(1);
        clickBookmark(1);
        QCOMPARE(globals.Sel_Order, (std::array<qint16, 5>{0, 21, 50, 1, 51}));

        // The fifth selection drops the oldest one, capture slot 1, both in Pic_Sel and in the
        // box's selected look.
        program.clickSlot(2);
        QCOMPARE(program.ws().capture.Pic_Sel[1], kFalse);
        QVERIFY(!capture.Capture_Lead(1)->isSelected());
        // Each further selection drops the next oldest, whichever window holds it: bookmark 0
        // goes, then board slot 1.
        clickBookmark(2);
        QCOMPARE(globals.BookMark_Sel[0], kFalse);
        QVERIFY(!window.BookMarkPic(0)->isSelected());
        clickBoard(2);
        QCOMPARE(globals.Cmp_Sel[1], kFalse);
        QVERIFY(!board.Capture_Lead(1)->isSelected());
        QCOMPARE(globals.Sel_Order, (std::array<qint16, 5>{0, 51, 22, 52, 2}));
        // Bookmarks 1 and 2 are the two picked most recently, so both are still selected.
        QVERIFY(window.BookMarkPic(1)->isSelected() && window.BookMarkPic(2)->isSelected());

        // Closing the window ends its selections; the others stay.
        window.close();
        QCOMPARE(globals.Sel_Order, (std::array<qint16, 5>{0, 22, 2, 0, 0}));
    }

    void picturesGoToTheLargeViewAndTheViewer()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(3);
        QVERIFY(program.openCapture());
        frmCaptureOnly& capture = *program.capture;
        program.fillSlot(1, 7);
        frmBookMark& window = program.directory.showBookmarkWindow();
        window.replaceWithFiles(files);

        // A left click on a bookmark shows its picture in the capture window's large view, slot 0.
        QTest::mouseClick(window.BookMarkPic(2), Qt::LeftButton);
        QVERIFY(capture.Capture_Lead(0)->isVisible());
        QVERIFY(near(paintedCentre(capture.Capture_Lead(0)), fileCentre(files[2])));
        program.clickSlot(1);
        QTest::mouseClick(window.BookMarkPic(0), Qt::LeftButton);

        // The capture window selected last among the other windows: its pictures go first.
        QList<QColor> handed;
        bool bookmarksHidden = false;
        recordViewer(window, bookmarksHidden, handed);
        // A right press on bookmark 1 opens the enlarged viewer. It gets three pictures: capture
        // slot 1 first, then files[0] and files[2], which are bookmarks 0 and 2; bookmark 1 itself
        // is not among them.
        QTest::mouseClick(window.BookMarkPic(1), Qt::RightButton);
        QCOMPARE(handed.size(), 3);
        QVERIFY(near(handed[0], paintedCentre(capture.Capture_Lead(1))));
        QVERIFY(near(handed[1], fileCentre(files[0])));
        QVERIFY(near(handed[2], fileCentre(files[2])));
        QVERIFY(bookmarksHidden);
        // The bookmark window is hidden only while the viewer is open and shown again once it
        // closes.
        QVERIFY(window.isVisible());
        QCOMPARE(program.ws().globals.PicShow_Count, qint16(3));

        // The capture window hides the bookmark window around its own viewer too.
        bookmarksHidden = false;
        handed.clear();
        // One marker colour is recorded each time the viewer appears, so the count checks that the
        // capture window's viewer opened exactly once.
        whenViewerShown([&](frmPicShow&) {
            bookmarksHidden = !window.isVisible();
            handed << QColor();
        });
        QTest::mouseClick(capture.Capture_Lead(1), Qt::RightButton);
        QCOMPARE(handed.size(), 1);
        QVERIFY(bookmarksHidden);
        QVERIFY(window.isVisible());
    }

    void theBoardHidesTheBookmarkWindowAroundItsViewer_data()
    {
        // Covers the three ways the board can open the enlarged viewer.
        QTest::addColumn<BoardViewer>("how");
        QTest::newRow("right press on a slot") << BoardViewer::SlotPress;
        QTest::newRow("row button") << BoardViewer::RowButton;
        QTest::newRow("slideshow of all") << BoardViewer::Slideshow;
    }
    void theBoardHidesTheBookmarkWindowAroundItsViewer()
    {
        QFETCH(BoardViewer, how);
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(3);
        frmOrtivue& board = program.directory.board();
        program.ws().globals.Title_Path = program.clinic.pictureFolder();
        board.loadTitlePictures({QFileInfo(files[0]).fileName(), QFileInfo(files[1]).fileName()});
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        frmBookMark& window = program.directory.showBookmarkWindow();
        window.replaceWithFiles({files[2]});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Board slot 2 holds files[1] and bookmark 0 holds files[2]; both are selected before the
        // viewer is opened.
        QTest::mouseClick(board.Capture_Lead(2), Qt::LeftButton);
        QTest::mouseClick(window.BookMarkPic(0), Qt::LeftButton);

        QList<QColor> handed;
        bool bookmarksHidden = false;
        recordViewer(window, bookmarksHidden, handed);
        switch (how) {
        case BoardViewer::SlotPress:
            QTest::mouseClick(board.Capture_Lead(1), Qt::RightButton);
            break;
        case BoardViewer::RowButton:
            QTest::mouseClick(board.SelectCom(0), Qt::LeftButton);
            break;
        case BoardViewer::Slideshow:
            // The slideshow asks a question before it shows anything; No is queued before the
            // click.
            program.clinic.asker().queueAnswer(AskAnswer::No);
            QTest::mouseClick(board.OrtivueCom(frmOrtivue::Slideshow), Qt::LeftButton);
            break;
        }
        // The row and the slideshow of all show the board's pictures; a slot press the
        // selected slot and bookmark.
        const QStringList expected = how == BoardViewer::SlotPress ? QStringList{files[1], files[2]}
                                                                   : QStringList{files[0], files[1]};
        QCOMPARE(handed.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(near(handed[i], fileCentre(expected[i])), qPrintable(expected[i]));
        QVERIFY(bookmarksHidden);
        QVERIFY(window.isVisible());
        // Hiding the window for the viewer leaves BookMark_Open set.
        QCOMPARE(program.ws().globals.BookMark_Open, kTrue);
    }

    // Filing an edited visit replaces its picture files in place: searching the visit
    // again shows the pictures as they are now.
    void aNewSearchShowsThePicturesAsFiledNow()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(2);
        frmOrtivue& board = program.directory.board();
        board.show();
        QTest::mouseClick(board.OrtivueCom(frmOrtivue::SearchVisit), Qt::LeftButton);
        pickVisit(*board.findChild<frmChtNoSer*>());
        frmBookMark* window = program.directory.bookmarkWindow();
        QVERIFY(window);
        const QString file = window->list().pageFiles().at(0);
        QVERIFY(near(paintedCentre(window->BookMarkPic(0)), fileCentre(file)));

        const Picture edited = test::patternPicture(99);
        // The edited picture must differ in colour from the filed one, or the later check could
        // pass with the old picture.
        QVERIFY(!near(fileCentre(file), edited.image().pixelColor(edited.image().width() / 2,
                                                                   edited.image().height() / 2)));
        // The visit file is overwritten in place; savePictureJpeg returns 0 when it succeeds.
        QCOMPARE(savePictureJpeg(edited, file, 2), 0);
        // Waits until the earlier picker is gone, so the following findChild finds the new picker
        // and not the old one.
        QTRY_VERIFY(!board.findChild<frmChtNoSer*>());
        QTest::mouseClick(board.OrtivueCom(frmOrtivue::SearchVisit), Qt::LeftButton);
        pickVisit(*board.findChild<frmChtNoSer*>());
        // The search reuses the open bookmark window, and the file name in box 0 stays the same.
        QCOMPARE(program.directory.bookmarkWindow(), window);
        QCOMPARE(window->list().pageFiles().at(0), file);
        QVERIFY(near(paintedCentre(window->BookMarkPic(0)), fileCentre(file)));
    }

    // Another workstation files the visit again under the same names while its pictures are
    // bookmarked: each page shows the files as they are now, and a click hands on that picture.
    void pagesShowAVisitFiledAgainMeanwhile()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        const QStringList files = program.fileVisit(12);
        QVERIFY(program.openCapture());
        frmBookMark& window = program.directory.showBookmarkWindow();
        window.replaceWithFiles(files);
        // Only the first page's ten files are read when the list of twelve is set.
        QCOMPARE(window.pictureCache().filesRead(), 10);

        const Picture edited = test::patternPicture(99);
        const QColor editedCentre = edited.image().pixelColor(edited.image().width() / 2, edited.image().height() / 2);
        QVERIFY(!near(fileCentre(files[0]), editedCentre));
        QCOMPARE(savePictureJpeg(edited, files[0], 2), 0);
        QTest::mouseClick(window.BookmarkCom(frmBookMark::Next), Qt::LeftButton);
        QTest::mouseClick(window.BookmarkCom(frmBookMark::Previous), Qt::LeftButton);
        // Paging away and back shows the file as it now is, not the picture read before it was
        // rewritten.
        QVERIFY(near(paintedCentre(window.BookMarkPic(0)), editedCentre));
        QVERIFY(near(paintedCentre(window.BookMarkPic(1)), fileCentre(files[1])));
        // Only the file written again was read again.
        QCOMPARE(window.pictureCache().filesRead(), 13);

        QTest::mouseClick(window.BookMarkPic(0), Qt::LeftButton);
        // A click hands on the picture as it now is: the large view shows the edited colour.
        QVERIFY(program.capture->Capture_Lead(0)->isVisible());
        QVERIFY(near(paintedCentre(program.capture->Capture_Lead(0)), editedCentre));
    }

    void folderFilesStartTheListAfresh()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        QStringList files = program.fileVisit(11);
        const QString corrupt = program.clinic.pictureFolder() + "/corrupt.jpg";
        QFile bad(corrupt);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file has content but is not a picture that can be loaded.
        bad.write("\xFF\xD8\xFF\xE0 this is no picture");
        bad.close();
        // Eleven visit files plus a missing and a corrupt one make thirteen, inserted at places 1
        // and 3 of page one.
        files.insert(1, program.clinic.pictureFolder() + "/missing.jpg");
        files.insert(3, corrupt);
        frmBookMark& window = program.directory.showBookmarkWindow();
        // Starts from a short list with one bookmark selected, so the replacement can be seen to
        // clear it.
        window.replaceWithFiles(files.mid(0, 2));
        QTest::mouseClick(window.BookMarkPic(0), Qt::LeftButton);

        frmBookMark& again = program.directory.showBookmarkWindow();
        QCOMPARE(&again, &window);
        again.replaceWithFiles(files);
        // Replacing the list with folder files clears every selection, including the one just
        // made.
        QCOMPARE(program.ws().globals.Sel_Order, (std::array<qint16, 5>{}));
        QCOMPARE(again.MaxCount(), 13);
        QCOMPARE(again.CurRow(), 1);
        QVERIFY(again.BookmarkCom(frmBookMark::Next)->isEnabled());
        QVERIFY(!again.BookmarkCom(frmBookMark::Previous)->isEnabled());
        for (int k = 0; k < frmBookMark::kPictures; ++k)
            QCOMPARE(again.BookMarkPic(k)->holdsPicture(), k != 1 && k != 3);
        QVERIFY(near(paintedCentre(again.BookMarkPic(2)), fileCentre(files[2])));

        // Emptying the board closes the bookmark window.
        program.directory.board().emptyBoard();
        // Emptying the board closes the bookmark window and clears BookMark_Open.
        QVERIFY(!program.directory.bookmarkWindow());
        QCOMPARE(program.ws().globals.BookMark_Open, kFalse);
    }

    void removeHidesSelectedPicturesUntilTheirPageComesBack()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        frmBookMark& window = program.directory.showBookmarkWindow();
        window.replaceWithFiles(program.fileVisit(11));
        QTest::mouseClick(window.BookMarkPic(3), Qt::LeftButton);
        QTest::mouseClick(window.BookMarkPic(4), Qt::LeftButton);
        // Remove takes both selected bookmarks off the page and clears the selections.
        QTest::mouseClick(window.BookmarkCom(frmBookMark::Remove), Qt::LeftButton);
        QCOMPARE(shownPictures(window), 8);
        QVERIFY(!window.BookMarkPic(3)->holdsPicture() && !window.BookMarkPic(4)->holdsPicture());
        QCOMPARE(program.ws().globals.Sel_Order, (std::array<qint16, 5>{}));
        QTest::mouseClick(window.BookmarkCom(frmBookMark::Next), Qt::LeftButton);
        QTest::mouseClick(window.BookmarkCom(frmBookMark::Previous), Qt::LeftButton);
        // Paging away and back shows all ten again: the removed pictures stay hidden only until
        // their page is drawn afresh.
        QCOMPARE(shownPictures(window), 10);
        // Eleven reads in total, ten for page one and one for page two, so coming back to page one
        // reads nothing again.
        QCOMPARE(window.pictureCache().filesRead(), 11);
    }
};

// QTEST_MAIN supplies main(), which creates the QApplication the widgets need and runs every
// private slot, data rows included. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(BookmarkRoadTest)
#include "BookmarkRoadTest.moc"
