/*
 * Drives the viewer's title windows through real widgets and mouse clicks on a test clinic.
 * Fixture builds the clinic, points the title folder at its picture folder and wires the board's
 * links the way the program does. LoadTitle opens frmDentalTitle, whose loadOntoBoard feeds the
 * board, and SaveTitle opens frmDentalTitleIns with the names in the board's filled slots. Rows go
 * straight into the capture table, so the windows read data they did not write. QPointer fields
 * become null when a window deletes itself, which lets tests wait for it to close. Further tests
 * cover the attach window, the folder dialog, drive ordering and list icons.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbLocation.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PreviewMaker.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "viewer/TitleFolderDrives.h"
#include "viewer/TitleListIcons.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmDentalTitleIns.h"
#include "viewer/frmLargeTitleIn.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmTitlePath.h"
#include "widgets/MessageBoxAsker.h"
#include "widgets/PictureBox.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"

#include <QAction>
#include <cmath>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

using namespace ortivue;

namespace {

// A clinic with a title folder of real JPEG files, the board, and the title window that the
// board's button 0 opens, wired as the program wires them.
struct Fixture {
    // Declared first, so it is built before the board and destroyed after it.
    test::ClinicFixture clinic;
    std::unique_ptr<frmOrtivue> board;
    // Becomes null once the window deletes itself, so tests can wait for a close with
    // QTRY_VERIFY(!f.titles).
    QPointer<frmDentalTitle> titles;
    QPointer<frmDentalTitleIns> titleSave;

    explicit Fixture(test::Backend backend)
        : clinic(backend)
    {
        Workstation& ws = clinic.workstation();
        QDir().mkpath(clinic.pictureFolder());
        // Title windows look for picture files in this folder.
        ws.globals.Title_Path = clinic.pictureFolder();
        frmOrtivue::Links links;
        // Runs when the board's LoadTitle button is clicked. It captures the fixture and the
        // clinic's workstation, and both outlive the board.
        links.showTitleLibrary = [this, &ws] {
            frmDentalTitle::Links titleLinks;
            titleLinks.loadOntoBoard = [this](const QStringList& entries) { board->loadTitlePictures(entries); };
            titles = new frmDentalTitle(ws, titleLinks);
            titles->show();
        };
        links.showTitleSave = [this, &ws] {
            BoardSlots& rules = board->rules();
            // The save window receives only the names of slots that hold a picture.
            titleSave = new frmDentalTitleIns(ws, rules.names(rules.filledSlots()));
            titleSave->show();
        };
        // The links are filled in before the board is made from them.
        board = std::make_unique<frmOrtivue>(ws, links);
        board->show();
    }
    ~Fixture()
    {
        // Deleting a null QPointer does nothing, so windows that already closed themselves are
        // skipped.
        delete titles;
        delete titleSave;
    }

    void writeJpeg(const QString& name, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(colour);
        // A return of 0 means the file was written.
        QVERIFY(savePictureJpeg(Picture(image), QDir(clinic.pictureFolder()).filePath(name), 2) == 0);
    }
    // picnm is always "jpg" here. Pass tn3 9 so a picture row is listed under its key.
    void row(const QString& key, int tn1, const QString& code, int tn3 = 0)
    {
        QVERIFY(clinic.registerTable().exec(
            QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, "
                           "tt3) values (?, ?, '20200101', 0, 'jpg', ' ', ?, 0, ?, ' ', ' ', ' ')"),
            {key, code, tn1, tn3}));
    }
    QTreeWidgetItem* node(const QString& text) const
    {
        // Searches the whole tree for exact text, so small titles must be looked up with their "^"
        // prefix.
        const auto found = titles->SelectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QVariant stored(const QString& column, const QString& key)
    {
        return clinic.registerTable().value(QStringLiteral("select %1 from capture where \"key\" = ?").arg(column),
                                            {key});
    }
    static void clickRow(QListWidget* list, int row)
    {
        // Clicks the middle of the row as laid out now, so the row must already be in view.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void click(QTreeWidgetItem* item, Qt::MouseButton button)
    {
        QTreeWidget* tree = titles->SelectTree();
        // visualItemRect is only useful for an item in the viewport, so the item is scrolled into
        // view first.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(item).center());
    }
};

} // namespace

// Declares `name`, the clinic fixture on the data row's backend.
#define TITLE_FIXTURE(name)                                                                                            \
    QFETCH(test::Backend, backend);                                                                                    \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    Fixture name(backend);                                                                                             \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()))

// For tests without _data rows: it fixes the backend to SQLite instead of fetching one.
#define TITLE_FIXTURE_SQLITE(name)                                                                                     \
    Fixture name(test::Backend::Sqlite);                                                                               \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()))

class TitleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void boardIsFilledFromAClickedSmallTitle_data() { test::addBackendRows(); }
    void boardIsFilledFromAClickedSmallTitle()
    {
        TITLE_FIXTURE(f);
        f.writeJpeg(QStringLiteral("a.jpg"), Qt::red);
        f.writeJpeg(QStringLiteral("c.jpg"), Qt::blue);
        f.row(QStringLiteral("+Front"), 1, QStringLiteral(" "));
        f.row(QStringLiteral("-it's"), 2, QStringLiteral("FRONT"));
        // "b-missing.jpg" has a row but no file.
        for (const char* name : {"a.jpg", "b-missing.jpg", "c.jpg"})
            f.row(QString::fromLatin1(name), 0, QStringLiteral("it's"), 9);
        // Set to a nonzero value so the test can see the window reset it to 0 when it opens.
        f.clinic.workstation().program.Call_Mode = 9;

        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QVERIFY(f.titles);
        QCOMPARE(f.clinic.workstation().program.Call_Mode, qint16(0));
        QVERIFY(f.titles->loadSelectedButton()->isHidden());
        // Code "FRONT" attaches the small title under "+Front".
        QTreeWidgetItem* small = f.node(QStringLiteral("^it's"));
        QVERIFY(small);
        QCOMPARE(small->parent(), f.node(QStringLiteral("Front")));

        f.click(small, Qt::LeftButton);
        // The listing shows every row, including the one whose file is missing.
        QCOMPARE(f.titles->List1()->count(), 3);
        QTest::mouseClick(f.titles->List1()->viewport(), Qt::LeftButton, {},
                          f.titles->List1()->visualItemRect(f.titles->List1()->item(0)).center());
        QVERIFY(f.titles->Capture_Lead()->picture().holdsPicture());

        // A stale name in slot 5, to check that loading all entries clears slots it does not fill.
        f.clinic.workstation().globals.Cmp_Nm[5] = QStringLiteral("old.jpg");
        QTest::mouseClick(f.titles->loadAllButton(), Qt::LeftButton);
        // Load-all closes and deletes the window, so the pointer becomes null.
        QTRY_VERIFY(!f.titles);
        const auto& names = f.clinic.workstation().globals.Cmp_Nm;
        // The missing "b-missing.jpg" is skipped: "c.jpg" moves up to slot 2, and slots 3 and 5
        // end up empty.
        QCOMPARE(names[1], QStringLiteral("a.jpg"));
        QCOMPARE(names[2], QStringLiteral("c.jpg"));
        QCOMPARE(names[3], QString());
        QCOMPARE(names[5], QString());
        QVERIFY(f.board->rules().holdsPicture(2));
        QVERIFY(!f.board->rules().holdsPicture(3));
    }

    void menuFollowsTheClickedNode_data() { test::addBackendRows(); }
    void menuFollowsTheClickedNode()
    {
        TITLE_FIXTURE(f);
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QTreeWidget* tree = f.titles->SelectTree();

        // At (10, 10) there is no item, because the tree is still empty.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(10, 10)); // an empty tree
        QTRY_VERIFY(f.titles->TitleMenu()->isVisible());
        QVERIFY(f.titles->MenuLargeIn()->isEnabled());
        QVERIFY(!f.titles->MenuLargeDel()->isEnabled());
        QVERIFY(!f.titles->MenuSmallDel()->isEnabled());
        f.titles->TitleMenu()->hide();

        // The queued name answers the input box that the add action opens, and the tree is
        // refreshed with the new node.
        f.clinic.asker().queueInput(QStringLiteral("Front"));
        f.titles->MenuLargeIn()->trigger();
        QVERIFY(f.node(QStringLiteral("Front")));

        f.click(f.node(QStringLiteral("Front")), Qt::RightButton);
        QTRY_VERIFY(f.titles->TitleMenu()->isVisible());
        // A right click also selects the node it lands on, and the menu's actions follow that
        // node.
        QCOMPARE(f.titles->selectedTitle(), QStringLiteral("Front"));
        QVERIFY(f.titles->MenuLargeDel()->isEnabled());
        QVERIFY(!f.titles->MenuSmallDel()->isEnabled());
        QVERIFY(!f.titles->MenuSmallGo()->isEnabled());
        f.titles->TitleMenu()->hide();

        // Confirms the delete, which removes the only large title.
        f.clinic.asker().queueAnswer(AskAnswer::Yes);
        f.titles->MenuLargeDel()->trigger();
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    // With real message and input boxes: every box the title menu opens shows above the
    // top-most title window and belongs to it, so it can never wait unseen beneath it.
    void menuBoxesShowAboveTheTitleWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("node");
        QTest::newRow("add large title") << "대분류 첨가" << "^molar";
        QTest::newRow("add small title") << "소분류 첨가" << "^molar";
        QTest::newRow("delete small title") << "소분류 삭제" << "^molar";
        QTest::newRow("delete large title") << "대분류 삭제" << "Front";
    }
    // Uses a second Workstation with MessageBoxAsker, so real modal boxes open instead of scripted
    // answers, over the same data folder.
    void menuBoxesShowAboveTheTitleWindow()
    {
        QFETCH(QString, item);
        QFETCH(QString, node);
        Fixture f(test::Backend::Sqlite);
        QVERIFY2(f.clinic.ok(), qPrintable(f.clinic.error()));
        f.row(QStringLiteral("+Front"), 1, QStringLiteral(" "));
        f.row(QStringLiteral("-molar"), 2, QStringLiteral(" "));
        MessageBoxAsker boxes;
        Workstation ws(f.clinic.dataDir(), boxes);
        ws.startUp();
        frmDentalTitle window(ws, {});
        // The window lives on the stack, so it must not delete itself when closed.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        const auto found = window.SelectTree()->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // Expands every node so that visualItemRect gives a clickable spot whatever node the data
        // row names.
        window.SelectTree()->expandAll();
        QTest::mouseClick(window.SelectTree()->viewport(), Qt::RightButton, {},
                          window.SelectTree()->visualItemRect(found.first()).center());
        QTRY_VERIFY(window.TitleMenu()->isVisible());
        QAction* action = nullptr;
        for (QAction* candidate : window.TitleMenu()->actions())
            if (candidate->text() == item)
                action = candidate;
        QVERIFY(action && action->isEnabled());

        bool asked = false;
        bool onTop = false;
        bool ownedByTitleWindow = false;
        // The box is modal and blocks the click below inside its own event loop. This timer fires
        // in that loop and inspects the box.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The title window is modal too, so only another modal widget counts as the box.
            if (!modal || modal == &window)
                return;
            watch.stop();
            asked = true;
            onTop = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Either link ties the box to the window: a transient parent set on the native window,
            // or the window as parent widget.
            ownedByTitleWindow = (modal->windowHandle() && modal->windowHandle()->transientParent() == window.windowHandle()) ||
                                 modal->parentWidget() == &window;
            // Cancelling the box lets the click return and leaves the data unchanged.
            qobject_cast<QDialog*>(modal)->reject();
        });
        watch.start();
        QTest::mouseClick(window.TitleMenu(), Qt::LeftButton, {}, window.TitleMenu()->actionGeometry(action).center());
        // Read once the click has returned, that is, after the box was seen and cancelled.
        QVERIFY2(asked, "no box was opened");
        QVERIFY(onTop);
        QVERIFY(ownedByTitleWindow);
        // Cancelled: nothing changed.
        QCOMPARE(window.SelectTree()->findItems(node, Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    }

    // A right click beside the titles opens the menu with what needs no title, and the
    // greyed entries say what they wait for.
    void rightClickBesideTheTitlesOffersAddingAndSaysWhatIsMissing()
    {
        TITLE_FIXTURE_SQLITE(f);
        f.row(QStringLiteral("+Front"), 1, QStringLiteral(" "));
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QTreeWidget* tree = f.titles->SelectTree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        // A spot 5 px above the viewport's bottom edge, well below the single top-level row.
        const QPoint below(10, tree->viewport()->height() - 5);
        QVERIFY(!tree->itemAt(below));
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, below);
        QTRY_VERIFY(f.titles->TitleMenu()->isVisible());
        QVERIFY(f.titles->MenuLargeIn()->isEnabled());
        QVERIFY(f.titles->MenuSmallin()->isEnabled());
        for (QAction* greyed : {f.titles->MenuLargeDel(), f.titles->MenuSmallDel(), f.titles->MenuSmallGo()}) {
            QVERIFY(!greyed->isEnabled());
            QVERIFY2(greyed->toolTip().contains(QStringLiteral("타이틀을")), qPrintable(greyed->toolTip()));
        }
        // QMenu shows action tooltips only when this is on, so the hints would otherwise stay
        // hidden.
        QVERIFY(f.titles->TitleMenu()->toolTipsVisible());
        f.titles->TitleMenu()->hide();
    }

    // The headers carry the dark header picture; their text must stand out on it.
    void headersAreReadableOnTheirPicture()
    {
        TITLE_FIXTURE_SQLITE(f);
        QDir(f.clinic.dataDir()).mkpath(QStringLiteral("background"));
        QImage header(200, 20, QImage::Format_RGB32);
        header.fill(QColor(0x2E, 0x4C, 0x6D)); // the dark blue of the demo clinic's headers
        // The window reads this file as its header picture.
        QVERIFY(header.save(QDir(f.clinic.dataDir()).filePath(QStringLiteral("background/켑쳐_Head.bmp"))));
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QStringList texts;
        for (QLabel* label : f.titles->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            texts << label->text();
            const QColor text = label->palette().color(label->foregroundRole());
            // WCAG relative luminance. Each channel is linearised from 0–255, then weighted.
            const auto luminance = [](QColor c) {
                auto channel = [](double v) { v /= 255.0; return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
                return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
            };
            const double a = luminance(text) + 0.05;
            const double b = luminance(QColor(0x2E, 0x4C, 0x6D)) + 0.05;
            // A ratio of 4.5 is the WCAG minimum for normal text. The header colour has luminance
            // about 0.068, so white text gives 1.05 / 0.118 ≈ 8.9 and passes, while black gives
            // 0.118 / 0.05 ≈ 2.4 and fails.
            QVERIFY2(qMax(a, b) / qMin(a, b) >= 4.5, qPrintable(label->text()));
        }
        // The empty labels that hold pictures are skipped, so only the three header texts are
        // collected, in child order.
        QCOMPARE(texts, (QStringList{QStringLiteral("타이틀"), QStringLiteral("사진"), QStringLiteral("타일틀내 사진 미리보기")}));
    }

    // A register that cannot be read is told in Korean, with the driver's words as detail.
    void aMissingRegisterIsToldInKorean()
    {
        TITLE_FIXTURE_SQLITE(f);
        Workstation& ws = f.clinic.workstation();
        // Setup entry 32 points at a path under the data folder that was never created. The
        // message's detail then names "gone.db".
        ws.currentSetup().setSetup(32, f.clinic.dataDir() + QStringLiteral("/gone"));
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QVERIFY(!f.clinic.asker().questions().isEmpty());
        const QString told = f.clinic.asker().questions().last().text;
        QVERIFY2(told.startsWith(QStringLiteral("데이타베이스를 찾을 수 없습니다.")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("gone.db")), qPrintable(told));
    }

    void titleSaveFilesTheBoardPictures_data() { test::addBackendRows(); }
    void titleSaveFilesTheBoardPictures()
    {
        TITLE_FIXTURE(f);
        f.writeJpeg(QStringLiteral("a.jpg"), Qt::red);
        f.writeJpeg(QStringLiteral("c.jpg"), Qt::blue);
        f.row(QStringLiteral("-it's"), 2, QStringLiteral("FRONT"));
        // "c.jpg" is already filed under another title, so saving must move it, not add a second
        // row.
        f.row(QStringLiteral("c.jpg"), 0, QStringLiteral("other"), 9);
        f.board->loadTitlePictures({QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});

        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::SaveTitle), Qt::LeftButton);
        QVERIFY(f.titleSave);
        // List1 holds the two board pictures; List2 holds the one small title.
        QCOMPARE(f.titleSave->List1()->count(), 2);
        QCOMPARE(f.titleSave->List2()->count(), 1);
        Fixture::clickRow(f.titleSave->List2(), 0);
        // Clicking a title fills the name box with it.
        QCOMPARE(f.titleSave->Text1()->text(), QStringLiteral("it's"));
        QTest::mouseClick(f.titleSave->saveButton(), Qt::LeftButton);
        // The success message comes only after the write, and then the window closes itself.
        QCOMPARE(f.clinic.asker().questions().last().text, QStringLiteral("저장 완료"));
        QTRY_VERIFY(!f.titleSave);
        QCOMPARE(f.stored(QStringLiteral("code"), QStringLiteral("-it's")).toString().trimmed(),
                 QStringLiteral("FRONT"));
        // Filed again under this title: moved from "other".
        QCOMPARE(f.stored(QStringLiteral("code"), QStringLiteral("c.jpg")).toString().trimmed(),
                 QStringLiteral("it's"));
        // The new row for "a.jpg" gets tn3 9, so later listings show it under its key.
        QCOMPARE(f.stored(QStringLiteral("tn3"), QStringLiteral("a.jpg")).toInt(), 9);

        // A register that cannot be written is never reported as saved.
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::SaveTitle), Qt::LeftButton);
        // The table is dropped while the save window is open again, so the next save fails.
        QVERIFY(f.clinic.registerTable().exec(QStringLiteral("drop table capture")));
        f.clinic.asker().clear();
        f.titleSave->Text1()->setText(QStringLiteral("new"));
        QTest::mouseClick(f.titleSave->saveButton(), Qt::LeftButton);
        QVERIFY(!f.clinic.asker().questions().isEmpty());
        for (const Question& question : f.clinic.asker().questions())
            QVERIFY(question.text != QStringLiteral("저장 완료"));
        // A failed save keeps the window open with its entries.
        QVERIFY(f.titleSave->isVisible());
    }

    // A filing name is the key of its row: one longer than the key would be cut, list a name
    // that loads nothing, and replace another picture's row that shares its first bytes.
    void titleSaveRefusesNamesTooLongForTheRegister_data() { test::addBackendRows(); }
    void titleSaveRefusesNamesTooLongForTheRegister()
    {
        TITLE_FIXTURE(f);
        // 30 + 5 = 35 bytes, the longest name accepted here. "longHangul" at 36 bytes is refused.
        const QString fits = QString(30, u'a') + QStringLiteral(".jpeg"); // 35 bytes
        const QString longFirst = QString(35, u'b') + QStringLiteral(".1.jpg");
        // Both long names share their first 35 bytes, so cut to the key length they would become
        // the same key.
        const QString longSecond = QString(35, u'b') + QStringLiteral(".2.jpg");
        const QString longHangul = QString(16, QChar(0xAC00)) + QStringLiteral(".jpg"); // 36 bytes
        const QStringList names{fits, longFirst, longSecond, longHangul};
        for (const QString& name : names)
            f.writeJpeg(name, Qt::red);
        f.board->loadTitlePictures(names);

        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::SaveTitle), Qt::LeftButton);
        QVERIFY(f.titleSave);
        QCOMPARE(f.titleSave->List1()->count(), 4);
        f.titleSave->Text1()->setText(QStringLiteral("long"));
        QTest::mouseClick(f.titleSave->saveButton(), Qt::LeftButton);
        const Question refused = f.clinic.asker().questions().last();
        QCOMPARE(refused.title, QStringLiteral("타이틀 저장"));
        QVERIFY2(refused.text.startsWith(QStringLiteral("화일명이 너무 길어")), qPrintable(refused.text));
        for (const QString& name : {longFirst, longSecond, longHangul})
            QVERIFY2(refused.text.contains(name), qPrintable(name));
        QVERIFY(!refused.text.contains(fits));
        // Nothing was written, the window stays for the user to act on it.
        QVERIFY(f.titleSave->isVisible());
        // One name that fits does not get a partial save: no row at all is written.
        QCOMPARE(f.clinic.registerTable().value(QStringLiteral("select count(*) from capture")).toInt(), 0);

        // Double-clicked out of the list, the rest is filed whole.
        for (int row = f.titleSave->List1()->count() - 1; row >= 1; --row) {
            QListWidget* list = f.titleSave->List1();
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press the double-click follows
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(f.titleSave->List1()->count(), 1);
        QTest::mouseClick(f.titleSave->saveButton(), Qt::LeftButton);
        QCOMPARE(f.clinic.asker().questions().last().text, QStringLiteral("저장 완료"));
        QCOMPARE(f.stored(QStringLiteral("code"), fits).toString().trimmed(), QStringLiteral("long"));
    }

    void attachWindowListsLargeTitlesInCapitals_data() { test::addBackendRows(); }
    void attachWindowListsLargeTitlesInCapitals()
    {
        TITLE_FIXTURE(f);
        f.row(QStringLiteral("+front"), 1, QStringLiteral(" "));
        f.row(QStringLiteral("-molar"), 2, QStringLiteral(" "));
        // The attach window's title and its target small title come from this name.
        f.clinic.workstation().program.Sel_Name = QStringLiteral("molar");

        frmLargeTitleIn attach(f.clinic.workstation());
        QCOMPARE(attach.windowTitle(), QStringLiteral("'molar' 대분류에 종속 시키기"));
        // Lists only the large title. The small title "-molar" is not offered.
        QCOMPARE(attach.List1()->count(), 1);
        attach.show();
        Fixture::clickRow(attach.List1(), 0);
        // The lower-case "+front" is offered and filled in as "FRONT".
        QCOMPARE(attach.Text1()->text(), QStringLiteral("FRONT"));
        QTest::mouseClick(attach.saveButton(), Qt::LeftButton);
        QCOMPARE(attach.result(), int(QDialog::Accepted));

        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QTreeWidgetItem* small = f.node(QStringLiteral("^molar"));
        QVERIFY(small);
        // The stored code "FRONT" finds "+front" ignoring case, so the tree nests "^molar" under
        // it.
        QCOMPARE(small->parent(), f.node(QStringLiteral("front")));
    }

    void folderDialogSetsTheTitleFolderOnlyWhenConfirmed()
    {
        // Needs no clinic: a bare workstation over a temporary folder with a scripted asker.
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation ws(folder.path(), asker);
        QDir(folder.path()).mkpath(QStringLiteral("first"));
        QDir(folder.path()).mkpath(QStringLiteral("second"));
        const QString first = folder.file(QStringLiteral("first"));
        const QString second = folder.file(QStringLiteral("second"));
        QImage image(32, 24, QImage::Format_RGB888);
        image.fill(Qt::green);
        QCOMPARE(savePictureJpeg(Picture(image), QDir(first).filePath(QStringLiteral("a.jpg")), 2), 0);
        ws.globals.Title_Path = first;

        {
            frmTitlePath dialog(ws);
            QCOMPARE(dialog.Text1()->text(), first);
            QCOMPARE(dialog.File1()->count(), 1);
            QCOMPARE(dialog.File1()->selectionMode(), QAbstractItemView::ExtendedSelection);
            dialog.show();
            Fixture::clickRow(dialog.File1(), 0);
            QVERIFY(dialog.Capture_Lead()->picture().holdsPicture());
            // The listing follows the shown folder, but the setting changes only on OK.
            dialog.showFolder(second);
            QCOMPARE(dialog.File1()->count(), 0);
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            QCOMPARE(ws.globals.Title_Path, first);
        }
        frmTitlePath dialog(ws);
        // A folder that does not exist is ignored, so the path box keeps the current folder.
        dialog.showFolder(folder.file(QStringLiteral("missing")));
        QCOMPARE(dialog.Text1()->text(), first);
        dialog.showFolder(second);
        dialog.show();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ws.globals.Title_Path, second);
    }

    void drivesPutRemovableMediaFirst()
    {
        const QStringList mounts{QStringLiteral("/"), QStringLiteral("/run/media/kim/CD"), QStringLiteral("/boot"),
                                 QStringLiteral("/media/usb")};
        // Removable mounts come first, then the home folder passed in, then "/". "/boot" is left
        // out.
        const QStringList drives = titleFolderDrives(mounts, QStringLiteral("/home/kim"));
        QCOMPARE(drives, (QStringList{QStringLiteral("/media/usb"), QStringLiteral("/run/media/kim/CD"),
                                      QStringLiteral("/home/kim"), QStringLiteral("/")}));
        QCOMPARE(driveOfPath(drives, QStringLiteral("/media/usb/titles")), QStringLiteral("/media/usb"));
        // Matching respects path boundaries: a path that only starts with the home folder's text
        // falls back to "/".
        QCOMPARE(driveOfPath(drives, QStringLiteral("/home/kimchi")), QStringLiteral("/"));
    }
    // The window keeps the register open between clicks, yet each click lists the register as
    // it is now: what was filed meanwhile, and a register put in the file's place by hand.
    void clicksListTheRegisterAsItIsNow()
    {
        TITLE_FIXTURE_SQLITE(f);
        f.row(QStringLiteral("+Front"), 1, QStringLiteral(" "));
        f.row(QStringLiteral("-Many"), 2, QStringLiteral("FRONT"));
        f.row(QStringLiteral("a.jpg"), 0, QStringLiteral("Many"), 9);
        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QVERIFY(f.titles);
        QVERIFY(QTest::qWaitForWindowExposed(f.titles));
        // Clicks the small title afresh each time, so every call re-reads the register.
        const auto listed = [&f] {
            f.click(f.node(QStringLiteral("^Many")), Qt::LeftButton);
            QStringList entries;
            for (int row = 0; row < f.titles->List1()->count(); ++row)
                entries << f.titles->List1()->item(row)->text();
            return entries;
        };
        QCOMPARE(listed(), QStringList{QStringLiteral("a.jpg")});

        // Filed after the window opened, and shown on the next click.
        f.row(QStringLiteral("b.jpg"), 0, QStringLiteral("Many"), 9);
        QCOMPARE(listed(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

        DbError error;
        // The register's file path, taken from its location string.
        const QString file = DbLocation::parse(f.clinic.registerLocation(), error).filePath;
        const QString other = QFileInfo(file).absoluteDir().filePath(QStringLiteral("restored.db"));
        QVERIFY(QFile::copy(file, other));
        {
            DbEngine engine;
            // Changes the key in the copy only, while the window still has the original open. The
            // block closes this connection before the rename.
            auto connection = engine.open(other, DbAccess::ReadWrite, DbTables::Register, error);
            QVERIFY2(connection, qPrintable(error.text));
            QVERIFY(connection->exec(QStringLiteral("update capture set \"key\" = 'c.jpg' where \"key\" = 'a.jpg'"),
                                     {}, error));
        }
        // POSIX rename replaces the original file with the changed copy, so the window's next read
        // must pick up the new file.
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
        QCOMPARE(listed(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    }

    // A small title of many pictures lists every entry at once; the rows in view show their
    // pictures as icons, made from the stored previews off the window's thread, and rows out
    // of view wait until they are scrolled to.
    void listShowsThePicturesInViewAsIcons()
    {
        TITLE_FIXTURE_SQLITE(f);
        f.row(QStringLiteral("-Many"), 2, QStringLiteral(" "));
        QStringList entries;
        for (int k = 0; k < 60; ++k) {
            // Zero-padded keys, for example k = 7 gives "1001.20240007.jpg", so the listing order
            // matches the insertion order.
            entries << QStringLiteral("1001.2024%1.jpg").arg(k, 4, 10, QLatin1Char('0'));
            f.row(entries.last(), 0, QStringLiteral("Many"), 9);
        }
        const QString folder = f.clinic.pictureFolder();
        const QString first = QDir(folder).filePath(entries[0]), second = QDir(folder).filePath(entries[1]),
                      last = QDir(folder).filePath(entries.last());
        // Only three entries get real files, which is enough to check icons at the top and the
        // bottom of the list.
        for (const QString& path : {first, second, last})
            QVERIFY(test::writeNoisyJpeg(path, Qt::red, {1600, 1200}));
        // The first picture's stored preview is blue: an icon that shows blue was made from it.
        QImage blue(1600, 1200, QImage::Format_RGB32);
        blue.fill(QColor(40, 60, 200));
        // The preview is stored against the file's current stamp, so it is taken as up to date for
        // "first".
        QCOMPARE(writePreview(first, stampOfFile(first), Picture(blue)), PreviewWrite::Written);

        QTest::mouseClick(f.board->OrtivueCom(frmOrtivue::LoadTitle), Qt::LeftButton);
        QVERIFY(f.titles);
        QVERIFY(QTest::qWaitForWindowExposed(f.titles));
        f.click(f.node(QStringLiteral("^Many")), Qt::LeftButton);
        QListWidget* list = f.titles->List1();
        QStringList listed;
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        QCOMPARE(listed, entries);

        const auto state = [list](int row) { return list->item(row)->data(TitleListIcons::kIconStateRole).toInt(); };
        const auto icon = [list](int row) { return list->item(row)->icon().pixmap(TitleListIcons::iconSize()).toImage(); };
        // Icons load off the window's thread, so the test polls until every row in view shows one.
        QTRY_VERIFY(f.titles->listIcons().iconsInViewShown());
        QVERIFY(test::nearColour(test::meanColour(icon(0)), QColor(40, 60, 200)));
        // "second" has no stored preview, so its icon is decoded from the file and its preview is
        // written afterwards.
        QVERIFY(test::nearColour(test::meanColour(icon(1)), Qt::red)); // none stored: decoded, and stored now
        f.titles->listIcons().waitForLoads();
        QTRY_VERIFY(QFile::exists(previewPathOf(second)));
        // The last row is out of view, so no load was started for it.
        QCOMPARE(state(int(entries.size()) - 1), int(TitleListIcons::NoIcon));

        list->scrollToBottom();
        // Scrolling the row into view starts its load.
        QTRY_COMPARE(state(int(entries.size()) - 1), int(TitleListIcons::IconShown));
        QVERIFY(test::nearColour(test::meanColour(icon(int(entries.size()) - 1)), Qt::red));
        // A click still previews its picture, a double-click still takes the entry off.
        Fixture::clickRow(list, int(entries.size()) - 1);
        QVERIFY(f.titles->Capture_Lead()->picture().holdsPicture());
        // Double-clicking an entry removes it from the list.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(int(entries.size()) - 1)).center());
        QCOMPARE(list->count(), int(entries.size()) - 1);
    }
};

// The windows need a QApplication, which QTEST_MAIN creates when widgets are in use.
QTEST_MAIN(TitleWindowTest)
#include "TitleWindowTest.moc"
