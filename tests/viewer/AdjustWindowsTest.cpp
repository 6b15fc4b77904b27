/*
 * Checks picture adjustment inside the real board window frmOrtivue and its enlarged viewer
 * frmPicShow. Board builds a SQLite clinic, writes grey JPEGs into the picture folder, points
 * Title_Path at it and places each file in consecutive slots. Tests click slots, open the modal
 * viewer with a right click, and drive its AdjustPanel from a polling timer, since the right click
 * returns only once the viewer hides. Results are read from the shown grey, viewMapping geometry,
 * stored recipes and adjust audit lines.
 */
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "support/ClinicFixture.h"
#include "support/ShownGrey.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmPicShow.h"
#include "widgets/AdjustPanel.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QSize kSize(320, 240);
constexpr int kGrey = 100;

// Runs `act` on the enlarged viewer once it is shown modally (it lets events run while laying
// itself out, before its own loop starts).
void whenViewerOpens(QObject* owner, std::function<void(frmPicShow*)> act)
{
    // The timer is parented to owner, so it is deleted with the test object even if no viewer ever
    // opens.
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
        // Fires on every event loop pass until the active modal widget is a visible frmPicShow
        // with interaction turned on.
        auto* viewer = qobject_cast<frmPicShow*>(QApplication::activeModalWidget());
        if (!viewer || !viewer->isVisible() || !viewer->interactionOn())
            return;
        // Stopping before act runs keeps the check from firing again while act processes events.
        poll->stop();
        poll->deleteLater();
        act(viewer);
    });
    poll->start(0);
}

// Allows 3 levels for JPEG and scaling; e.g. brightness +10 on grey 100 is checked near 126.
bool near(int level, int expected)
{
    return std::abs(level - expected) <= 3;
}

// A clinic whose title folder is its picture folder, holding filed grey pictures, and the board
// over it with no links: the enlarged viewer is the real one.
struct Board {
    ClinicFixture clinic{Backend::Sqlite};
    std::unique_ptr<frmOrtivue> board;
    QStringList paths;

    // Every name becomes a grey file and a placement in slot 1, 2, and so on; ready fails unless
    // every placement is accepted.
    bool ready(const QStringList& names)
    {
        if (!clinic.ok())
            return false;
        // Title_Path is set before the board is created.
        clinic.workstation().globals.Title_Path = clinic.pictureFolder();
        QList<BoardSlots::Placement> placements;
        for (const QString& name : names) {
            const QString path = QDir(clinic.pictureFolder()).filePath(name);
            QImage grey(kSize, QImage::Format_RGB32);
            grey.fill(QColor(kGrey, kGrey, kGrey));
            if (!grey.save(path, "JPEG", 95))
                return false;
            paths << path;
            // Slot numbers start at 1: the second name goes to slot 2.
            placements.append({int(placements.size()) + 1, name});
        }
        board = std::make_unique<frmOrtivue>(clinic.workstation(), frmOrtivue::Links{});
        board->show();
        if (!QTest::qWaitForWindowExposed(board.get()))
            return false;
        // place returns the slots that took a picture, and their count must match the names.
        return board->rules().place(placements).size() == names.size();
    }
    StoredRecipe stored(const QString& path)
    {
        PictureHistory history = PictureHistory::of(clinic.workstation());
        StoredRecipe recipe;
        QString problem;
        PictureRecipes(history).load(path, recipe, problem);
        return recipe;
    }
    // Audit lines are keyed by the bare file name, not the full path.
    int adjustLines(const QString& path)
    {
        return clinic.registerTable()
            .value(QStringLiteral("select count(*) from picture_audit where action = 'adjust' and picture_key = ?"),
                   {QFileInfo(path).fileName()})
            .toInt();
    }
    void click(int slot, Qt::MouseButton button = Qt::LeftButton)
    {
        // Clicks at the centre of the slot's box; the tests select with left clicks and open the
        // viewer with a right click.
        QTest::mouseClick(board->Capture_Lead(slot), button, {}, board->Capture_Lead(slot)->rect().center());
    }
};

} // namespace

class AdjustWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // The board hands a selected picture to the viewer; its panel adjusts what the viewer
    // shows, saves it as the file's recipe, and the board shows it too once the viewer closes.
    void theEnlargedViewerAdjustsItsPictureAndSavesTheRecipe()
    {
        Board b;
        QVERIFY(b.ready({QStringLiteral("777.202403151"), QStringLiteral("777.202403152")}));
        b.click(2);
        // These start at -1 and "no viewer", so a viewer that never opens fails the checks below.
        int before = -1, after = -1, panels = 0;
        QString why = QStringLiteral("no viewer");
        whenViewerOpens(this, [&](frmPicShow* viewer) {
            why.clear();
            PictureBox* box = viewer->Leadshow(0);
            before = test::shownGreyAtCentre(*box);
            QTest::mouseClick(viewer->Com_W_Adjust(), Qt::LeftButton);
            auto* panel = viewer->findChild<AdjustPanel*>();
            // Every AdjustPanel child is counted; the test requires exactly one.
            panels = int(viewer->findChildren<AdjustPanel*>().size());
            if (!panel || !panel->isVisible()) {
                why = QStringLiteral("no panel");
                // Hiding ends the viewer's modal loop, so the right click below returns.
                viewer->hide();
                return;
            }
            QSlider* brightness = panel->slider(QStringLiteral("brightness"));
            brightness->setFocus();
            QTest::keyClick(brightness, Qt::Key_PageUp); // +10: 25.5 levels
            after = test::shownGreyAtCentre(*box);
            viewer->hide();
        });
        // Opens the viewer on slot 2, returning only after the callback has hidden it.
        b.click(2, Qt::RightButton);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(panels, 1);
        QVERIFY2(near(before, kGrey), qPrintable(QString::number(before)));
        // +10 brightness adds about 25.5 levels: 100 is shown as about 126.
        QVERIFY2(near(after, kGrey + 26), qPrintable(QString::number(after)));

        // Saved for the picture shown, with its audit line; the other file is untouched.
        QCOMPARE(b.stored(b.paths[1]).version, 1);
        QCOMPARE(b.stored(b.paths[1]).recipe.brightness, 10);
        QCOMPARE(b.adjustLines(b.paths[1]), 1);
        // Version 0 for the first file: no recipe was stored for it.
        QCOMPARE(b.stored(b.paths[0]).version, 0);
        // Once the viewer closes, slot 2 on the board shows the saved brightness, and slot 1 stays
        // at the plain grey.
        QVERIFY(near(test::shownGreyAtCentre(*b.board->Capture_Lead(2)), kGrey + 26));
        QVERIFY(near(test::shownGreyAtCentre(*b.board->Capture_Lead(1)), kGrey));
    }

    // With several pictures, the panel acts on the enlarged one alone.
    void anEnlargedPictureIsAdjustedAlone()
    {
        Board b;
        QVERIFY(b.ready({QStringLiteral("777.202403151"), QStringLiteral("777.202403152")}));
        // Both slots are selected, so the viewer holds two boxes.
        b.click(1);
        b.click(2);
        int enlarged = -1, other = -1;
        whenViewerOpens(this, [&](frmPicShow* viewer) {
            // Clicking the second box makes it the enlarged one the panel acts on.
            QTest::mouseClick(viewer->Leadshow(1), Qt::LeftButton, {}, viewer->Leadshow(1)->rect().center());
            QTest::mouseClick(viewer->Com_W_Adjust(), Qt::LeftButton);
            if (auto* panel = viewer->findChild<AdjustPanel*>()) {
                panel->slider(QStringLiteral("brightness"))->setFocus();
                // PageDown subtracts 10: 100 is shown as about 74, and the other box stays at 100.
                QTest::keyClick(panel->slider(QStringLiteral("brightness")), Qt::Key_PageDown);
                enlarged = test::shownGreyAtCentre(*viewer->Leadshow(1));
                other = test::shownGreyAtCentre(*viewer->Leadshow(0));
            }
            viewer->hide();
        });
        b.click(2, Qt::RightButton);
        QVERIFY2(near(enlarged, kGrey - 26), qPrintable(QString::number(enlarged)));
        QVERIFY2(near(other, kGrey), qPrintable(QString::number(other)));
        QCOMPARE(b.stored(b.paths[1]).recipe.brightness, -10);
        QCOMPARE(b.stored(b.paths[0]).version, 0);
    }

    // A damaged recipe row still lets the picture show, clamped, and the board tells the user
    // once a session which picture and which values.
    void aDamagedRecipeIsShownClampedAndToldOnce()
    {
        Board b;
        QVERIFY(b.clinic.ok());
        const QString name = QStringLiteral("777.202403151");
        // The recipe row is written before ready places the file, with brightness 500 and a
        // non-numeric gamma.
        QVERIFY(b.clinic.registerTable().exec(
            QStringLiteral("insert into picture_recipe (file, version, recipe, saved_utc) values (?, 1, ?, ?)"),
            {name, QStringLiteral("brightness=500;gamma=abc"), QStringLiteral("2026-03-01T00:00:00Z")}));
        QVERIFY(b.ready({name, QStringLiteral("777.202403152")}));
        // Exactly one message, naming this file and the brightness and gamma labels, but not the
        // other file.
        QCOMPARE(b.clinic.asker().questions().size(), 1);
        const QString told = b.clinic.asker().questions()[0].text;
        QVERIFY2(told.contains(name) && told.contains(QStringLiteral("밝기")) && told.contains(QStringLiteral("감마")),
                 qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("777.202403152")), qPrintable(told));
        // Brightness 500 is clamped to 100, and grey 100 is then shown as white, 255.
        QCOMPARE(b.board->Capture_Lead(1)->picture().recipe().brightness, 100);
        QVERIFY(near(test::shownGreyAtCentre(*b.board->Capture_Lead(1)), 255));

        // Placed again: shown the same, not told again.
        QCOMPARE(b.board->rules().place({{5, name}}), QList<int>{5});
        QVERIFY(near(test::shownGreyAtCentre(*b.board->Capture_Lead(5)), 255));
        QCOMPARE(b.clinic.asker().questions().size(), 1);
    }

    // The effects menu's real entry opens the panel on the selected pictures, and only them.
    void theBoardsMenuEntryOpensThePanelOnTheSelectedPictures()
    {
        Board b;
        QVERIFY(b.ready(
            {QStringLiteral("777.202403151"), QStringLiteral("777.202403152"), QStringLiteral("777.202403153")}));
        auto* entry = b.board->EventMenu()->findChild<QAction*>(QStringLiteral("MenuAdjust"));
        QVERIFY(entry);
        entry->trigger(); // nothing selected: told, no panel
        QCOMPARE(b.clinic.asker().questions().size(), 1);
        QCOMPARE(b.clinic.asker().questions()[0].text, QStringLiteral("조정할 그림을 선택하세요."));
        QVERIFY(!b.board->findChild<AdjustPanel*>());

        // Slots 1 and 3 are selected; slot 2 is left out.
        b.click(1);
        b.click(3);
        entry->trigger();
        auto* panel = b.board->findChild<AdjustPanel*>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        // One turn-right click rotates both selected pictures and saves rotation 90 for each.
        QTest::mouseClick(panel->turnRightButton(), Qt::LeftButton);
        for (int slot : {1, 3}) {
            const QSizeF shown = b.board->Capture_Lead(slot)->viewMapping().destination.size();
            QVERIFY2(shown.height() > shown.width(), qPrintable(QString::number(slot)));
            // paths is indexed from 0, so slot n uses paths[n - 1].
            QCOMPARE(b.stored(b.paths[slot - 1]).recipe.rotation, 90);
        }
        const QSizeF untouched = b.board->Capture_Lead(2)->viewMapping().destination.size();
        QVERIFY(untouched.width() > untouched.height());
        // The unselected file keeps its landscape shape and has no stored recipe.
        QCOMPARE(b.stored(b.paths[1]).version, 0);
    }
};

QTEST_MAIN(AdjustWindowsTest)
#include "AdjustWindowsTest.moc"
