/*
 * Runs the program's real windows over a clinic fixture and checks where title, folder-dialog and
 * visit-picker pictures land in the capture window's slots, the board and the bookmark window.
 * Program builds the clinic with its picture folder as Title_Path, gives a WindowDirectory a
 * settings file of its own and opens the capture window. Title rows go straight into the capture
 * table and their entries are solid-colour JPEGs, so a slot's centre colour tells which entry
 * reached it. Modal dialogs are driven by whenModal, which has to be armed before the click that
 * opens them. Scripted asker answers are queued before the question and its recorded questions are
 * checked afterwards.
 */
#include "app/WindowDirectory.h"
#include "capture/BookmarkList.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmBookMark.h"
#include "capture/frmCaptureOnly.h"
#include "platform/picture/PictureFile.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "support/TempFolder.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmLargeTitleIn.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmTitlePath.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace ortivue;
using test::Backend;

namespace {

// Hue steps of 360/16, truncated: index 1 gives hue 22, i.e. about (220, 81, 0) against (220, 0,
// 0) for index 0, so neighbouring indices differ by far more than near() tolerates. Index 16 would
// wrap back to index 0's colour; the titles here stay below 15 entries.
QColor colourOf(int index)
{
    return QColor::fromHsv((index * 360 / 16) % 360, 255, 220);
}

// Each channel may differ by at most 15, which absorbs the small colour shifts of lossy JPEG
// saving that an exact comparison would fail on.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

// The colour at the centre of a picture's full pixels; invalid without a picture.
QColor centre(const Picture& picture)
{
    // An empty slot yields an invalid colour, so near() against it compares with whatever
    // components an invalid QColor reports.
    if (!picture.holdsPicture())
        return {};
    const QImage pixels = picture.fullPixels();
    return pixels.pixelColor(pixels.rect().center());
}

// Runs `act` on the modal window of type T as soon as it is shown, from the event loop
// that runs it.
template <typename T> void whenModal(std::function<void(T*)> act)
{
    // The timer has no parent and deletes itself once the modal appears; it is stopped before act
    // runs, so act fires only once even if it spins nested event loops while clicking the dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    // Polling is needed because the click that opens the modal blocks inside the dialog's own
    // loop, so the test code after that click only resumes once the dialog is closed.
    poll->start(10);
}

// The program's windows over a clinic with a title folder of real JPEG files.
struct Program {
    test::ClinicFixture clinic;
    test::TempFolder settings;
    // Stays null when the clinic failed, because the constructor returns before creating it.
    std::unique_ptr<WindowDirectory> windows;
    // Set only by openCapture; tests reach slots through it, so it must be called first.
    frmCaptureOnly* capture = nullptr;

    explicit Program(Backend backend)
        : clinic(backend)
    {
        // Leaves the object half built; PROGRAM checks clinic.ok() before any use of windows.
        if (!clinic.ok())
            return;
        QDir().mkpath(clinic.pictureFolder());
        // Title entries are plain file names looked up in this folder, which is also where
        // smallTitle writes their JPEGs.
        clinic.workstation().globals.Title_Path = clinic.pictureFolder();
        // The WindowDirectory takes ownership of a settings file inside the test's own temporary
        // folder, so each Program starts from empty device settings.
        windows = std::make_unique<WindowDirectory>(
            clinic.workstation(),
            std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat));
    }

    bool openCapture()
    {
        // Order matters: the camera choice is made before the first window is shown, and only then
        // is the capture window taken from the directory.
        windows->chooseTestCameraWhenNoneStored();
        windows->showFirstWindow(true);
        capture = windows->captureWindow().window();
        // False when no capture window exists or it never becomes exposed.
        return capture && QTest::qWaitForWindowExposed(capture);
    }

    QString writeJpeg(const QString& folder, const QString& name, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(colour);
        const QString path = QDir(folder).filePath(name);
        // savePictureJpeg returning 0 counts as success; any other result yields an empty path,
        // which callers check.
        return savePictureJpeg(Picture(image), path, 2) == 0 ? path : QString();
    }
    // Binds key, code, tn1 and tn3 to the four placeholders in that order; the other columns get
    // fixed values. A failing QVERIFY here returns only from this helper, though the failure is
    // still recorded.
    void row(const QString& key, int tn1, const QString& code, int tn3 = 0)
    {
        QVERIFY(clinic.registerTable().exec(
            QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, "
                           "tt3) values (?, ?, '20200101', 0, 'jpg', ' ', ?, 0, ?, ' ', ' ', ' ')"),
            {key, code, tn1, tn3}));
    }
    // A small title with `count` pictures of the title folder, the one at `missing` without
    // its file.
    void smallTitle(const QString& name, int count, int missing)
    {
        // The title's own row: key "-" plus its name, tn1 2 and a blank code.
        row(QStringLiteral("-") + name, 2, QStringLiteral(" "));
        for (int i = 0; i < count; ++i) {
            // Entries are the title name plus a two-digit index, e.g. i = 3 in "many" gives
            // "many.03".
            const QString entry = QStringLiteral("%1.%2").arg(name).arg(i, 2, 10, QLatin1Char('0'));
            // The row for the missing index is still inserted, so the title lists an entry whose
            // file does not exist; missing = -1 matches no index and writes every file.
            if (i != missing)
                QVERIFY(!writeJpeg(clinic.pictureFolder(), entry, colourOf(i)).isEmpty());
            row(entry, 0, name, 9);
        }
    }

    // Searches the whole tree, not just top-level items, and takes the first exact match, or null
    // when there is none.
    QTreeWidgetItem* node(frmDentalTitle* titles, const QString& text) const
    {
        const auto found = titles->SelectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void clickNode(frmDentalTitle* titles, QTreeWidgetItem* item, Qt::MouseButton button)
    {
        QTreeWidget* tree = titles->SelectTree();
        // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on
        // it.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(item).center());
    }
    // Clicks the small title in the open title window and loads all its pictures.
    void loadAllOf(const QString& name)
    {
        // QPointer turns null when the title window is deleted, which is how the wait below
        // notices that loading all pictures closed it.
        QPointer<frmDentalTitle> titles = windows->titleWindow();
        QVERIFY(titles);
        // In the title tree a small title's text is "^" plus its name.
        QTreeWidgetItem* item = node(titles, QStringLiteral("^") + name);
        QVERIFY(item);
        clickNode(titles, item, Qt::LeftButton);
        QTest::mouseClick(titles->loadAllButton(), Qt::LeftButton);
        QTRY_VERIFY(!titles);
    }

    void putPicture(int slot, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(colour);
        // Both the slot picture and the capture state's new-picture call are made, so the state
        // sees the picture as if it had been captured.
        capture->setSlotPicture(slot, Picture(image));
        clinic.workstation().capture.newPictureIn(slot);
    }
    QColor slotColour(int slot) { return centre(capture->slotPicture(slot)); }
    bool queued(int code)
    {
        const auto& cells = clinic.workstation().globals.Sel_Order;
        // Element 0 of Sel_Order is skipped; only the cells from index 1 are searched.
        return std::find(cells.begin() + 1, cells.end(), code) != cells.end();
    }
};

// Skips the row when the backend is unavailable, then builds the program and opens the capture
// window. Because QVERIFY returns from the enclosing function, it must be used directly in a test
// slot.
#define PROGRAM(name, backend)                                                                                         \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    Program name(backend);                                                                                             \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()));                                                       \
    QVERIFY(name.openCapture())

} // namespace

class TitleRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds one row per backend, so the test runs once for each.
    void titlesFillTheReferenceSlotsInOrder_data() { test::addBackendRows(); }
    void titlesFillTheReferenceSlotsInOrder()
    {
        QFETCH(Backend, backend);
        PROGRAM(p, backend);
        CaptureState& state = p.clinic.workstation().capture;
        // "few" has entries 0 to 4 with file 1 absent, so four load; "many" has 15 with file 3
        // absent, so fourteen are loadable.
        p.smallTitle(QStringLiteral("few"), 5, 1);
        p.smallTitle(QStringLiteral("many"), 15, 3);
        // Grey pictures in slots 9 and 20 show that the title load empties the reference slots
        // before filling them.
        p.putPicture(9, Qt::gray);
        p.putPicture(20, Qt::gray);
        // Selecting slot 20 marks Pic_Sel[20] and puts code 40 in Sel_Order; both must be cleared
        // by the load.
        QTest::mouseClick(p.capture->Capture_Lead(20), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(state.Pic_Sel[20]);
        QVERIFY(p.queued(40));

        // The title button: the reference slots are emptied and the loadable pictures follow
        // each other from slot 9; the missing one leaves no gap.
        QVERIFY(p.capture->CaptureCom(frmCaptureOnly::TitleLibrary)->isEnabled());
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::TitleLibrary), Qt::LeftButton);
        // The title button sets Call_Mode to 9 before the title window is used.
        QCOMPARE(p.clinic.workstation().program.Call_Mode, qint16(9));
        p.loadAllOf(QStringLiteral("few"));
        const int few[] = {0, 2, 3, 4};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(near(p.slotColour(9 + i), colourOf(few[i])), qPrintable(QString::number(9 + i)));
            QVERIFY(state.Pic_In[9 + i]);
        }
        // Slot 20 held grey before the load; after it, the four loaded pictures end at slot 12 and
        // every later slot is empty.
        for (int slot = 13; slot <= 20; ++slot) {
            QVERIFY(!p.capture->slotPicture(slot).holdsPicture());
            QVERIFY(!state.Pic_In[slot]);
        }
        QVERIFY(!state.Pic_Sel[20]);
        QVERIFY(!p.queued(40));

        // A click on an empty slot opens the title window too; a long title stops at slot 20.
        p.clinic.workstation().program.Call_Mode = 0;
        // Call_Mode was just reset to 0, so this compare proves that the click on empty slot 15
        // sets it to 9 again.
        QTest::mouseClick(p.capture->Capture_Lead(15), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(p.clinic.workstation().program.Call_Mode, qint16(9));
        p.loadAllOf(QStringLiteral("many"));
        // Twelve slots from 9 to 20 take entries 0 to 12 without 3; entries 13 and 14 are dropped.
        const int many[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        for (int i = 0; i < 12; ++i)
            QVERIFY2(near(p.slotColour(9 + i), colourOf(many[i])), qPrintable(QString::number(9 + i)));
    }

    // The title window and the visit picker stay open while the capture window runs other
    // dialogs, which clear Call_Mode; they still deliver into the capture window.
    void windowsOpenedFromTheCaptureWindowDeliverThere_data()
    {
        QTest::addColumn<bool>("visitPicker");
        QTest::newRow("title window") << false;
        QTest::newRow("visit picker") << true;
    }
    void windowsOpenedFromTheCaptureWindowDeliverThere()
    {
        QFETCH(bool, visitPicker);
        PROGRAM(p, Backend::Sqlite);
        // A missing index of -1 writes all three files.
        p.smallTitle(QStringLiteral("few"), 3, -1);
        QString error;
        QVERIFY2(test::fileVisitPictures(p.clinic, "1001", "홍길동", "20240201", {"a", "b"}, error), qPrintable(error));
        frmOrtivue& board = p.windows->board();
        const QString boardFile = p.writeJpeg(p.clinic.pictureFolder(), QStringLiteral("board.jpg"), Qt::gray);
        // Slot 1 of the board gets a title picture, so later checks can tell the board from the
        // capture window.
        board.loadTitlePictures({QFileInfo(boardFile).fileName()});
        QVERIFY(board.Capture_Lead(1)->holdsPicture());

        // Opens the non-modal picker or title window first; it must stay open across the folder
        // dialog that follows.
        QTest::mouseClick(p.capture->CaptureCom(visitPicker ? frmCaptureOnly::Bookmark : frmCaptureOnly::TitleLibrary),
                          Qt::LeftButton);
        // Armed before the folder-dialog click, which blocks until the dialog is cancelled.
        whenModal<frmTitlePath>([](frmTitlePath* dialog) { QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); });
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::FolderDialog), Qt::LeftButton);

        if (visitPicker) {
            auto* picker = p.capture->findChild<frmChtNoSer*>();
            QVERIFY(picker && picker->isVisible());
            // Types chart number 1001 on the picker's keypad and confirms it.
            for (const char* key : {"1", "0", "0", "1", "Enter"})
                QTest::mouseClick(picker->key(key), Qt::LeftButton);
            picker->dateGrid()->setCurrentCell(1, 0);
            // Answers No to the load question that the OK button raises.
            p.clinic.asker().queueAnswer(AskAnswer::No);
            QTest::mouseClick(picker->findChild<QPushButton*>("okButton"), Qt::LeftButton);
            QCOMPARE(p.clinic.asker().questions().value(0).title, QStringLiteral("환자 화상 불러오기"));
            QVERIFY(!p.windows->bookmarkWindow());
            // Delivery may happen after the click returns, so the test waits for slot 2 to fill.
            QTRY_VERIFY(p.capture->Capture_Lead(2)->holdsPicture());
            QCOMPARE(p.clinic.workstation().capture.Cur_ChtNo, QStringLiteral("1001"));
        } else {
            // Loading must reach capture slots 9 to 11, even though the folder dialog cleared
            // Call_Mode while the title window was open.
            p.loadAllOf(QStringLiteral("few"));
            for (int i = 0; i < 3; ++i)
                QVERIFY2(near(p.slotColour(9 + i), colourOf(i)), qPrintable(QString::number(9 + i)));
            // The board keeps its own picture and gains no second one.
            QVERIFY(near(centre(board.Capture_Lead(1)->picture()), Qt::gray));
            QVERIFY(!board.Capture_Lead(2)->holdsPicture());
        }
    }

    void folderDialogAnswersLoadWhereAsked_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("answer");
        // Every backend is crossed with all five answers.
        for (Backend backend : test::allBackends())
            for (const char* answer : {"bookmark", "reference", "saving", "saving refused", "escape"})
                QTest::newRow(test::rowTag(backend, answer).constData()) << backend << QString::fromLatin1(answer);
    }
    void folderDialogAnswersLoadWhereAsked()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, answer);
        PROGRAM(p, backend);
        CaptureState& state = p.clinic.workstation().capture;
        test::TempFolder cd;
        p.writeJpeg(cd.path(), QStringLiteral("a.jpg"), Qt::red);
        // A valid JPEG, then cut to 10 bytes below, so it cannot be read and its name is not a
        // picture name either.
        p.writeJpeg(cd.path(), QStringLiteral("b.txt"), Qt::white); // not a picture by its name
        p.writeJpeg(cd.path(), QStringLiteral("c.jpg"), Qt::blue);
        QFile(cd.file(QStringLiteral("b.txt"))).resize(10);
        // Slot 1 has no Pic_Nm, while slot 3 gets a filed name; the saving answers treat the two
        // differently.
        p.putPicture(1, Qt::green); // never filed
        p.putPicture(3, Qt::yellow);
        state.Pic_Nm[3] = QStringLiteral("20240101^1001^3");
        p.putPicture(9, Qt::gray);
        // Selecting slot 3 puts code 23 in Sel_Order; the checks below show which answers clear
        // it.
        QTest::mouseClick(p.capture->Capture_Lead(3), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(p.queued(23));
        // The answers are queued before the dialog opens; the first answers the
        // bookmark-or-reference question and the second the follow-up asked after Cancel.
        if (answer == QLatin1String("bookmark"))
            p.clinic.asker().queueAnswer(AskAnswer::Yes);
        else if (answer == QLatin1String("reference"))
            p.clinic.asker().queueAnswer(AskAnswer::No);
        else if (answer == QLatin1String("saving"))
            p.clinic.asker().queueAnswer(AskAnswer::Cancel), p.clinic.asker().queueAnswer(AskAnswer::Yes);
        else if (answer == QLatin1String("saving refused"))
            p.clinic.asker().queueAnswer(AskAnswer::Cancel), p.clinic.asker().queueAnswer(AskAnswer::No);
        // "escape": no scripted answer, the box is closed, which is its Cancel; then the
        // question about the unfiled picture is declined.

        QString caption;
        // Clicks item 0, then Ctrl-clicks items 1 and 2, so all three files are chosen, the
        // unreadable one included.
        whenModal<frmTitlePath>([&](frmTitlePath* dialog) {
            caption = dialog->windowTitle();
            dialog->showFolder(cd.path());
            QListWidget* files = dialog->File1();
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
            for (int row : {1, 2})
                QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  files->visualItemRect(files->item(row)).center());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        // The button must be enabled, or the click would open nothing and the handler would never
        // run.
        QVERIFY(p.capture->CaptureCom(frmCaptureOnly::FolderDialog)->isEnabled());
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::FolderDialog), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("CD 또는 다른 경로에서 불러오기"));
        // The folder dialog leaves Call_Mode at 0 and does not repoint Title_Path at the folder it
        // showed.
        QCOMPARE(p.clinic.workstation().program.Call_Mode, qint16(0));
        QCOMPARE(p.clinic.workstation().globals.Title_Path, p.clinic.pictureFolder());

        // Whatever the answer, the first question is always the three-way bookmark-or-reference
        // question.
        const Question question = p.clinic.asker().questions().first();
        QCOMPARE(question.title, QStringLiteral("북마크 또는 참고그림"));
        QCOMPARE(question.buttons, AskButtons::YesNoCancel);
        QCOMPARE(question.icon, AskIcon::Question);
        QVERIFY(question.text.contains(QStringLiteral("북마크로     -->> '확인(Yes)'")));
        QVERIFY(question.text.contains(QStringLiteral("참고그림으로 -->> '아니오(No)'")));

        if (answer == QLatin1String("bookmark")) {
            // The chosen files go to the bookmark window (the unreadable one stays an
            // empty picture there); the slots stay as they were.
            frmBookMark* bookmarks = p.windows->bookmarkWindow();
            QVERIFY(bookmarks);
            QCOMPARE(bookmarks->list().entries(),
                     (QStringList{cd.file(QStringLiteral("a.jpg")), cd.file(QStringLiteral("b.txt")),
                                  cd.file(QStringLiteral("c.jpg"))}));
            QVERIFY(near(p.slotColour(1), Qt::green));
            QVERIFY(near(p.slotColour(9), Qt::gray));
            QVERIFY(!p.capture->slotPicture(10).holdsPicture());
        } else if (answer == QLatin1String("reference")) {
            // Reference loading asks nothing more; red and blue go to slots 9 and 10, with no gap
            // for the unreadable file.
            QCOMPARE(p.clinic.asker().questions().size(), 1);
            QVERIFY(near(p.slotColour(9), Qt::red));
            QVERIFY(near(p.slotColour(10), Qt::blue));
            QVERIFY(near(p.slotColour(1), Qt::green));
            QVERIFY(state.Pic_Sel[3]);
        } else if (answer == QLatin1String("saving")) {
            // After Cancel then Yes, the readable files replace slots 1 and 2, slot 3 is emptied,
            // and its selection and queued code are cleared.
            QVERIFY(near(p.slotColour(1), Qt::red));
            QVERIFY(near(p.slotColour(2), Qt::blue));
            QVERIFY(!p.capture->slotPicture(3).holdsPicture());
            QVERIFY(state.Pic_Nm[1].isEmpty());
            QVERIFY(!state.Pic_In[3]);
            QVERIFY(!state.Pic_Sel[3]);
            QVERIFY(!p.queued(23));
            QVERIFY(near(p.slotColour(9), Qt::gray));
        } else { // the unfiled picture stays, and so does everything else
            // A refused or escaped follow-up leaves two recorded questions and every slot, picture
            // and selection as it was.
            QCOMPARE(p.clinic.asker().questions().size(), 2);
            QVERIFY(near(p.slotColour(1), Qt::green));
            QVERIFY(near(p.slotColour(3), Qt::yellow));
            QVERIFY(near(p.slotColour(9), Qt::gray));
            QVERIFY(!p.capture->slotPicture(2).holdsPicture());
            QVERIFY(state.Pic_Sel[3]);
        }
    }

    void folderDialogHandsFilesToTheBookmarkWindow()
    {
        PROGRAM(p, Backend::Sqlite);
        test::TempFolder cd;
        const QString a = p.writeJpeg(cd.path(), QStringLiteral("a.jpg"), Qt::red);
        const QString c = p.writeJpeg(cd.path(), QStringLiteral("c.jpg"), Qt::blue);
        p.putPicture(9, Qt::gray);
        // Set before the dialog is built, as when it is opened from the title route.
        p.clinic.workstation().program.Call_Mode = 9;
        frmTitlePath dialog(p.clinic.workstation(), *p.capture);
        QStringList delivered;
        // Replaces the delivery to the bookmark window, so the test can see the exact file list
        // handed over.
        dialog.loadIntoBookmarks = [&](const QStringList& files) { delivered = files; };
        dialog.showFolder(cd.path());
        dialog.show();
        for (int row = 0; row < dialog.File1()->count(); ++row)
            dialog.File1()->item(row)->setSelected(true);

        // Nothing happens while no file is chosen.
        dialog.File1()->clearSelection();
        // With nothing selected, confirm() asks nothing, so this queued Yes stays unused until the
        // confirm below consumes it.
        p.clinic.asker().queueAnswer(AskAnswer::Yes);
        dialog.confirm();
        QVERIFY(p.clinic.asker().questions().isEmpty());

        for (int row = 0; row < dialog.File1()->count(); ++row)
            dialog.File1()->item(row)->setSelected(true);
        dialog.confirm();
        const Question question = p.clinic.asker().questions().first();
        QCOMPARE(question.buttons, AskButtons::YesNoCancel);
        QCOMPARE(question.text, QStringLiteral("북마크로     -->> '확인(Yes)'\n\n참고그림으로 -->> '아니오(No)'\n\n"
                                               "저장화면으로 -->> '취소(Cancel)'"));
        // The Yes sends just the two files in the folder, full paths in order; the slots are
        // untouched.
        QCOMPARE(delivered, (QStringList{a, c}));
        QVERIFY(near(p.slotColour(9), Qt::gray));
    }

    void attachedSmallTitleShowsUnderItsLargeTitle_data() { test::addBackendRows(); }
    // Opens the title window directly, without the capture window, so PROGRAM is not used.
    void attachedSmallTitleShowsUnderItsLargeTitle()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        Program p(backend);
        QVERIFY2(p.clinic.ok(), qPrintable(p.clinic.error()));
        p.row(QStringLiteral("+front"), 1, QStringLiteral(" "));
        p.row(QStringLiteral("+back"), 1, QStringLiteral(" "));
        // Two large titles and one small title that starts at the tree's top level.
        p.row(QStringLiteral("-molar"), 2, QStringLiteral(" "));
        QPointer<frmDentalTitle> titles = &p.windows->showTitleWindow();
        QVERIFY(QTest::qWaitForWindowExposed(titles));
        QTreeWidgetItem* molar = p.node(titles, QStringLiteral("^molar"));
        QVERIFY(molar && !molar->parent());

        Program::clickNode(titles, molar, Qt::RightButton);
        QMenu* menu = titles->TitleMenu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(titles->MenuSmallGo()->isEnabled());
        QString caption;
        // Picks FRONT in the attach list, or rejects when it is absent, so the test fails instead
        // of waiting on an open modal.
        whenModal<frmLargeTitleIn>([&](frmLargeTitleIn* attach) {
            caption = attach->windowTitle();
            QListWidget* list = attach->List1();
            const auto found = list->findItems(QStringLiteral("FRONT"), Qt::MatchExactly);
            if (found.isEmpty()) {
                attach->reject();
                return;
            }
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(attach->saveButton(), Qt::LeftButton);
        });
        // Choosing the menu entry opens the modal attach dialog; once saved, the title window
        // closes.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(titles->MenuSmallGo()).center());
        QTRY_VERIFY(!titles);

        QCOMPARE(caption, QStringLiteral("'molar' 대분류에 종속 시키기"));

        // The title window comes back on its own, filled afresh.
        frmDentalTitle* again = p.windows->titleWindow();
        QVERIFY(again && again->isVisible());
        QTreeWidgetItem* attached = p.node(again, QStringLiteral("^molar"));
        QVERIFY(attached);
        // After the attach, molar is a child of the large title shown as "front".
        QCOMPARE(attached->parent(), p.node(again, QStringLiteral("front")));
    }

    // The attach closes the title window and opens it again; the new one still delivers into
    // the capture window's reference slots, never onto the board.
    void attachingFromTheCaptureWindowKeepsDeliveringThere()
    {
        PROGRAM(p, Backend::Sqlite);
        p.row(QStringLiteral("+front"), 1, QStringLiteral(" "));
        p.smallTitle(QStringLiteral("few"), 3, -1);
        frmOrtivue& board = p.windows->board();
        const QString boardFile = p.writeJpeg(p.clinic.pictureFolder(), QStringLiteral("board.jpg"), Qt::gray);
        board.loadTitlePictures({QFileInfo(boardFile).fileName()});
        QVERIFY(board.Capture_Lead(1)->holdsPicture());

        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::TitleLibrary), Qt::LeftButton);
        QPointer<frmDentalTitle> titles = p.windows->titleWindow();
        QVERIFY(titles && QTest::qWaitForWindowExposed(titles));
        // Right-clicking the small title opens the same menu used in the previous test.
        Program::clickNode(titles, p.node(titles, QStringLiteral("^few")), Qt::RightButton);
        QMenu* menu = titles->TitleMenu();
        QTRY_VERIFY(menu->isVisible());
        bool attached = false;
        whenModal<frmLargeTitleIn>([&](frmLargeTitleIn* attach) {
            QListWidget* list = attach->List1();
            const auto found = list->findItems(QStringLiteral("FRONT"), Qt::MatchExactly);
            if (found.isEmpty()) {
                attach->reject();
                return;
            }
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(attach->saveButton(), Qt::LeftButton);
            attached = true;
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(titles->MenuSmallGo()).center());
        QTRY_VERIFY(!titles);
        QVERIFY(attached);
        // A new title window is created after the old one is deleted; the test waits for it to
        // appear.
        QTRY_VERIFY(p.windows->titleWindow());
        QVERIFY(p.node(p.windows->titleWindow(), QStringLiteral("^few"))->parent());

        // The reopened window still delivers into capture slots 9 to 11, and the board keeps only
        // its grey picture.
        p.loadAllOf(QStringLiteral("few"));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(near(p.slotColour(9 + i), colourOf(i)), qPrintable(QString::number(9 + i)));
        QVERIFY(near(centre(board.Capture_Lead(1)->picture()), Qt::gray));
        QVERIFY(!board.Capture_Lead(2)->holdsPicture());
    }
};

QTEST_MAIN(TitleRoadTest)
#include "TitleRoadTest.moc"
