/*
 * Checks that each of seven picture lists still shows filed pictures when their preview folder
 * cannot be written, and that the user is told about that folder exactly once. The test writes a
 * red and a green JPEG into a temporary picture folder and makes the preview folder beside them
 * unwritable. It then builds the board, bookmark cache, title preview box, visit picker, folder
 * dialog and title window. Each data row loads both pictures twice through one list and takes the
 * mean colour of what was shown. It then counts matching messages in the scripted asker and checks
 * that nothing was written into the preview folder.
 */
#include "capture/BookmarkPictureCache.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PreviewMaker.h"
#include "support/DetailedPicture.h"
#include "support/TempFolder.h"
#include "support/UnwritableFolder.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitleListIcons.h"
#include "viewer/TitlePreview.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmChtNoSer.h"
#include "viewer/frmOrtivue.h"
#include "viewer/frmTitlePath.h"
#include "widgets/PictureBox.h"
#include "workstation/Class_Setup.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using namespace ortivue::test;

// Every list that shows filed pictures (the board, a bookmark page, a title window's preview
// box, the board's search panel, the visit picker and the folder dialog) shows pictures whose
// folder cannot take their stored previews: the pictures show, decoded from their files, and
// the user is told once in a message, not once per picture or per load.
class UnwritablePreviewFolderTest : public QObject {
    Q_OBJECT

    enum List { Board, BookmarkPage, TitlePreviewBox, SearchPanel, VisitPicker, FolderDialog, TitleListIconsRow };

    // Messages that name `folder` as unable to take previews.
    static int toldUnwritable(const ScriptedAsker& asker, const QString& folder)
    {
        int told = 0;
        // Each question adds one only when it both starts with the preview message and names the
        // folder in native separators, so a message about another folder adds nothing.
        for (const Question& question : asker.questions())
            told += question.text.startsWith(QStringLiteral("미리보기 그림을 저장할 수 없습니다")) &&
                    question.text.contains(QDir::toNativeSeparators(folder));
        return told;
    }

private slots:
    // One row per List value, stored as int so QFETCH reads a plain int column.
    void toldOnceAndThePicturesStillShow_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("board") << int(Board);
        QTest::newRow("bookmark page") << int(BookmarkPage);
        QTest::newRow("title preview box") << int(TitlePreviewBox);
        QTest::newRow("board search panel") << int(SearchPanel);
        QTest::newRow("visit picker") << int(VisitPicker);
        QTest::newRow("folder dialog") << int(FolderDialog);
        QTest::newRow("title list icons") << int(TitleListIconsRow);
    }
    void toldOnceAndThePicturesStillShow()
    {
        QFETCH(int, list);
        TempFolder data;
        TempFolder pictures;
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        // Lists resolve the bare picture names against this folder.
        workstation.globals.Title_Path = pictures.path();
        const QColor red(200, 50, 40), green(40, 180, 60);
        const QStringList names{QStringLiteral("1001.202403151"), QStringLiteral("1001.202403152")};
        // The pictures are far larger than the 160 by 120 view, so what is shown is a scaled
        // decode of each file.
        QVERIFY(writeNoisyJpeg(pictures.file(names[0]), red, {1600, 1200}));
        QVERIFY(writeNoisyJpeg(pictures.file(names[1]), green, {1600, 1200}));
        // Both pictures sit in one folder, so the first picture's preview folder serves both.
        const QString previews = previewFolderOf(pictures.file(names[0]));
        QVERIFY(QDir().mkpath(previews));
        // Skipping keeps the test from passing on a folder that could still take previews.
        if (!makeUnwritable(previews))
            QSKIP("this file system cannot make a folder unwritable for this user");

        frmOrtivue board(workstation, frmOrtivue::Links{});
        BookmarkPictureCache bookmarks(QSize(160, 120), workstation.pictureMemoryLimit());
        // The bookmark cache and the title preview maker are not owned by a window, so they are
        // hooked to the workstation's notice here.
        tellWhenPreviewsUnavailable(workstation, bookmarks.previews());
        PictureBox box;
        box.resize(160, 120);
        PreviewMaker titlePreviews;
        tellWhenPreviewsUnavailable(workstation, titlePreviews);
        workstation.currentSetup().setSetup(40, pictures.path()); // the visit picker's picture folder
        frmChtNoSer picker(workstation, nullptr, {});
        frmTitlePath folderDialog(workstation);
        // No register: the title window's list is filled here as a clicked small title fills it.
        frmDentalTitle titleWindow(workstation, frmDentalTitle::Links{});
        // The window lives on the stack; deleting itself on close would free it a second time.
        titleWindow.setAttribute(Qt::WA_DeleteOnClose, false);
        if (list == Board || list == SearchPanel) {
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
        }
        if (list == SearchPanel) {
            board.openSearchPanel(false);
            // Both pictures must be found in the folder before any row is picked.
            QCOMPARE(board.vaSpread3()->rowCount(), 2);
        } else if (list == VisitPicker) {
            picker.pictureList()->addItems(names);
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
        } else if (list == TitleListIconsRow) {
            titleWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&titleWindow));
        } else if (list == FolderDialog) {
            folderDialog.showFolder(pictures.path());
            QCOMPARE(folderDialog.File1()->count(), 2);
            folderDialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&folderDialog));
        }
        // Clicks a list's row as the user does, so its preview is loaded.
        const auto clickRow = [](QListWidget* rows, int row) {
            // Clicks the centre of the row's rectangle in the viewport, so the row must be
            // visible.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
        };

        // Shown twice, as a user pages back and forth: each load asks for the previews again.
        QList<QColor> shown;
        // The second load must not add a message: the single message counted at the end covers
        // both loads.
        for (int load = 0; load < 2; ++load) {
            // Only the second load's colours are kept and checked.
            shown.clear();
            if (list == Board) {
                // Emptying first lets both names be placed again on the second load, into the
                // slots read below.
                board.rules().emptyBoard();
                QCOMPARE(board.rules().placeInEmptySlots(names).size(), 2);
                board.rules().previews().waitForDone();
                for (int slot : {1, 2})
                    shown << meanColour(board.Capture_Lead(slot)->picture().viewImage(QSize(160, 120)));
            } else if (list == BookmarkPage) {
                bookmarks.clear();
                const QList<Picture> page = bookmarks.pictures({pictures.file(names[0]), pictures.file(names[1])});
                bookmarks.previews().waitForDone();
                for (const Picture& picture : page)
                    shown << meanColour(picture.viewImage(QSize(160, 120)));
            } else if (list == SearchPanel) {
                for (int row : {0, 1}) {
                    // Clearing the current cell first makes reselecting the same row on the second
                    // load still count as a change.
                    board.vaSpread3()->setCurrentCell(-1, 0);
                    // The panel's rows follow fileList's order. For example, if fileList's first
                    // name is the second picture, the first picture is at row 1.
                    board.vaSpread3()->setCurrentCell(board.fileList().at(0).name == names[row] ? 0 : 1, 0);
                    board.rules().previews().waitForDone();
                    shown << meanColour(board.Capture_Lead(0)->picture().viewImage(QSize(160, 120)));
                }
            } else if (list == VisitPicker) {
                for (int row : {0, 1}) {
                    clickRow(picker.pictureList(), row);
                    picker.previews().waitForDone();
                    shown << meanColour(picker.preview()->pixmap().toImage());
                }
            } else if (list == TitleListIconsRow) {
                QListWidget* entries = titleWindow.List1();
                entries->clear();
                entries->addItems(names);
                titleWindow.listIcons().listFilled(pictures.path());
                QTRY_VERIFY(titleWindow.listIcons().iconsInViewShown());
                for (int row : {0, 1})
                    shown << meanColour(entries->item(row)->icon().pixmap(TitleListIcons::iconSize()).toImage());
                // Pending preview work finishes before the next load clears the list.
                titleWindow.previews().waitForDone();
            } else if (list == FolderDialog) {
                for (const QString& name : names) {
                    // The dialog's row order may differ from names, so each row is looked up by
                    // its exact name.
                    clickRow(folderDialog.File1(), int(folderDialog.File1()->row(
                                                       folderDialog.File1()->findItems(name, Qt::MatchExactly).value(0))));
                    folderDialog.previews().waitForDone();
                    shown << meanColour(folderDialog.Capture_Lead()->picture().viewImage(QSize(160, 120)));
                }
            } else {
                for (const QString& name : names) {
                    // The remaining case is the title preview box, filled one name at a time.
                    previewTitleFile(&box, pictures.path(), name, titlePreviews);
                    titlePreviews.waitForDone();
                    shown << meanColour(box.picture().viewImage(QSize(160, 120)));
                }
            }
            QCoreApplication::processEvents(); // the folder's report is queued to the window's thread
        }
        // The folder is made writable again before the checks, because a failing check returns
        // early and the temporary folder must still be removable.
        makeWritable(previews);
        QCOMPARE(shown.size(), 2);
        // Scaling a decode shifts its mean, so colours are compared within a tolerance.
        QVERIFY(nearColour(shown[0], red));
        QVERIFY(nearColour(shown[1], green));
        QCOMPARE(toldUnwritable(asker, previews), 1);
        // Hidden files count too, so no preview file of any kind reached the folder.
        QVERIFY(QDir(previews).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(UnwritablePreviewFolderTest)
#include "UnwritablePreviewFolderTest.moc"
