/*
 * Exercises the board's rules for selection, drag, effects, saving and placement through
 * BoardSlots without any window, along with the title file list and the print grid and sheet
 * layout. Each test builds a Board: a temporary title folder, a scripted asker that records
 * questions and replays queued answers, a Workstation holding the shared globals, and in-memory
 * slot holders that BoardSlots writes pictures and highlights into. Tests call BoardSlots and then
 * read back the globals (Cmp_Nm names, the Sel_Order queue, selection flags) and the holders'
 * pictures. Colours are sampled with a tolerance because pictures round-trip through JPEG files.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureEffects.h"
#include "platform/picture/PictureFile.h"
#include "support/MemorySlotHolders.h"
#include "support/TempFolder.h"
#include "viewer/BoardPrintGrid.h"
#include "viewer/BoardPrintSheet.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitleFileList.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace ortivue;

namespace {

// A picture whose left half is red and right half blue, so flips and mirrors show.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::red);
    // For width 40, x runs from 20 to 39, so column 5 samples red and column 35 samples blue, and
    // a left-right mirror swaps them.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// A 32x24 solid picture for slots that only need to hold something; it never comes from a file.
Picture plain(QColor colour)
{
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// A board over a title folder of real files; no window.
struct Board {
    // Members are built in declaration order. workstation needs folder and asker, and rules needs
    // workstation and holders, so these lines must keep this order.
    test::TempFolder folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    test::MemorySlotHolders holders;
    BoardSlots rules{workstation, holders};

    // Names such as "1001.a" are resolved inside Title_Path when placing and saving, so it points
    // at the temporary folder.
    Board() { workstation.globals.Title_Path = folder.path(); }

    // Fills a slot directly instead of going through place(): the picture goes into the holders
    // and the name into Cmp_Nm. With the default empty name, Cmp_Nm stays blank.
    void put(int slot, QColor colour, const QString& name = {})
    {
        holders.pictures[slot] = plain(colour);
        workstation.globals.Cmp_Nm[slot] = name;
    }
    QString writeJpeg(const QString& name, const QImage& image)
    {
        const QString path = folder.file(name);
        // A nonzero result ends the whole run, since every later check would read a file that was
        // never written.
        if (savePictureJpeg(Picture(image), path, 2) != 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Sel_Order cells 1 to 4 form the selection queue, oldest first, and zero marks a free cell.
    // The first test encodes board slots as 1 to 20, capture slots as 20 plus the slot, and
    // bookmark pictures as 50 plus the picture.
    QList<int> queue() const
    {
        const auto& cells = workstation.globals.Sel_Order;
        return {cells[1], cells[2], cells[3], cells[4]};
    }
};

QColor centre(const Picture& picture, int x)
{
    return picture.image().pixelColor(x, picture.height() / 2);
}

bool near(QColor a, QColor b)
{
    // A tolerance of 40 per channel absorbs JPEG loss, so a sampled red still matches Qt::red.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

class BoardRulesTest : public QObject {
    Q_OBJECT

private slots:
    void fifthSelectionDeselectsTheOldestInItsOwnWindow_data()
    {
        // In each row, four selections are queued before board slot 5 is chosen, and the oldest
        // one belongs to a different window: code 23 is capture slot 3 and code 52 is bookmark
        // picture 2.
        QTest::addColumn<QList<int>>("queuedBefore");
        QTest::addColumn<QList<int>>("queueAfter");
        QTest::addColumn<QString>("deselected");
        QTest::newRow("board slot") << QList<int>{1, 2, 3, 4} << QList<int>{2, 3, 4, 5} << "board 1";
        QTest::newRow("capture slot") << QList<int>{23, 2, 3, 4} << QList<int>{2, 3, 4, 5} << "capture 3";
        QTest::newRow("bookmark picture") << QList<int>{52, 2, 3, 4} << QList<int>{2, 3, 4, 5} << "bookmark 2";
    }
    void fifthSelectionDeselectsTheOldestInItsOwnWindow()
    {
        QFETCH(QList<int>, queuedBefore);
        QFETCH(QList<int>, queueAfter);
        QFETCH(QString, deselected);
        Board board;
        GlobalModule& globals = board.workstation.globals;
        globals.BookMark_Open = kTrue;
        for (int slot = 1; slot <= 5; ++slot)
            board.put(slot, Qt::gray);
        QStringList told;
        // These callbacks record which other window was told about a deselection, so the
        // board-slot row can check that none was.
        board.rules.captureDeselected = [&](int slot) { told << QStringLiteral("capture %1").arg(slot); };
        board.rules.bookmarkDeselected = [&](int picture) { told << QStringLiteral("bookmark %1").arg(picture); };
        // The queued pictures are selected in their windows.
        for (int code : queuedBefore) {
            if (code <= 20) {
                board.rules.toggleSelection(code);
            } else if (code <= 40) {
                board.workstation.capture.Pic_Sel[code - 20] = kTrue;
                // Capture and bookmark selections do not go through toggleSelection, so the test
                // writes their code into the first free queue cell itself. indexOf(0) finds the
                // first zero among cells 1 to 4, and +1 turns that list index back into a
                // Sel_Order index. With nothing queued yet, 23 lands in cell 1.
                globals.Sel_Order[board.queue().indexOf(0) + 1] = qint16(code);
            } else {
                globals.BookMark_Sel[code - 50] = kTrue;
                globals.Sel_Order[board.queue().indexOf(0) + 1] = qint16(code);
            }
        }
        // This also shows that toggleSelection appended board slots 2 to 4 in call order behind
        // any earlier entry.
        QCOMPARE(board.queue(), queuedBefore);

        board.rules.toggleSelection(5);
        QCOMPARE(board.queue(), queueAfter);
        QVERIFY(board.rules.isSelected(5));
        QVERIFY(board.holders.highlights[5]);
        if (deselected == QLatin1String("board 1")) {
            QVERIFY(!board.rules.isSelected(1));
            QVERIFY(!board.holders.highlights[1]);
            QVERIFY(told.isEmpty());
        } else {
            QCOMPARE(told, QStringList{deselected});
            // Both flags are checked in each non-board row. Only one of them was ever set, so both
            // comparisons hold whichever window lost its selection.
            QCOMPARE(board.workstation.capture.Pic_Sel[3], kFalse);
            QCOMPARE(globals.BookMark_Sel[2], kFalse);
        }
        // Never more than four selected in all.
        int selected = 0;
        // isSelected yields a bool that adds as 0 or 1. Board slots, capture flags 1 to 20 and
        // every bookmark flag are summed.
        for (int slot = 1; slot <= 20; ++slot)
            selected += board.rules.isSelected(slot) + (board.workstation.capture.Pic_Sel[slot] != 0);
        for (qint16 flag : globals.BookMark_Sel)
            selected += flag != 0;
        QCOMPARE(selected, 4);
    }

    void selectingTogglesOnlyFilledSlots()
    {
        Board board;
        board.put(3, Qt::gray);
        // Slot 7 holds no picture, so toggling it queues nothing. Toggling slot 3 twice selects it
        // and then takes it back out of the queue without leaving a gap.
        board.rules.toggleSelection(7); // empty
        QCOMPARE(board.queue(), (QList<int>{0, 0, 0, 0}));
        board.rules.toggleSelection(3);
        board.rules.toggleSelection(3);
        QVERIFY(!board.rules.isSelected(3));
        QCOMPARE(board.queue(), (QList<int>{0, 0, 0, 0}));
    }

    void dragMovesPictureNameAndRestoreCopy_data()
    {
        // Cases: an empty target moves without asking; a filled target asks and moves only on Yes;
        // No leaves both slots, names and selections as they were.
        QTest::addColumn<bool>("targetFilled");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("moved");
        QTest::newRow("onto an empty slot") << false << false << true;
        QTest::newRow("onto a filled slot, yes") << true << true << true;
        QTest::newRow("onto a filled slot, no") << true << false << false;
    }
    void dragMovesPictureNameAndRestoreCopy()
    {
        QFETCH(bool, targetFilled);
        QFETCH(bool, yes);
        QFETCH(bool, moved);
        Board board;
        board.rules.place({}); // nothing to place is harmless
        board.writeJpeg(QStringLiteral("1001.a"), halves(40, 30));
        // place loads the file from Title_Path into slot 2 and returns the list of slots it
        // filled.
        QCOMPARE(board.rules.place({{2, QStringLiteral("1001.a")}}), QList<int>{2});
        // The mirror is applied straight to the held picture, so the moved picture differs from
        // its file: column 5 turns blue. Restore must later bring back the red-left loaded
        // version.
        mirrorPicture(board.holders.pictures[2]);
        board.rules.toggleSelection(2);
        if (targetFilled) {
            board.put(9, Qt::green, QStringLiteral("other"));
            board.rules.toggleSelection(9);
        }
        // An answer is queued in every case. In the empty-target case it stays unused, and the
        // question count below is 0.
        board.asker.queueAnswer(yes ? AskAnswer::Yes : AskAnswer::No);

        const auto result = board.rules.drag(2, 9, board.asker);
        const GlobalModule& globals = board.workstation.globals;
        if (!moved) {
            QCOMPARE(result, BoardSlots::Move::Declined);
            QCOMPARE(globals.Cmp_Nm[2], QStringLiteral("1001.a"));
            QCOMPARE(globals.Cmp_Nm[9], QStringLiteral("other"));
            QVERIFY(board.rules.isSelected(2) && board.rules.isSelected(9));
            return;
        }
        QCOMPARE(result, BoardSlots::Move::Moved);
        QCOMPARE(board.asker.questions().size(), targetFilled ? 1 : 0);
        if (targetFilled) {
            QCOMPARE(board.asker.questions()[0].text, QStringLiteral("그림이 이미 있습니다.  덮어 쓸까요?"));
            QCOMPARE(board.asker.questions()[0].title, QStringLiteral("주의!"));
        }
        QVERIFY(!board.rules.holdsPicture(2));
        QCOMPARE(globals.Cmp_Nm[2], QString());
        QCOMPARE(globals.Cmp_Nm[9], QStringLiteral("1001.a"));
        // A completed move clears the selection of both the source and the target, and it empties
        // the queue.
        QVERIFY(!board.rules.isSelected(2) && !board.rules.isSelected(9));
        QCOMPARE(board.queue(), (QList<int>{0, 0, 0, 0}));
        QVERIFY(near(centre(board.holders.pictures[9], 5), Qt::blue)); // the mirrored picture moved
        // The move deselected slot 9, so it is selected again before applyToSelected can reach it.
        board.rules.toggleSelection(9);
        board.rules.applyToSelected(BoardSlots::Effect::Restore);
        QVERIFY(near(centre(board.holders.pictures[9], 5), Qt::red)); // with its restore copy
    }

    void dragOntoItselfTogglesAndEmptySlotDoesNothing()
    {
        Board board;
        board.put(4, Qt::gray);
        // Dragging a slot onto itself toggles its selection. A drag that starts from empty slot 6
        // returns Nothing, leaves slot 4 filled and asks no question.
        QCOMPARE(board.rules.drag(4, 4, board.asker), BoardSlots::Move::Toggled);
        QVERIFY(board.rules.isSelected(4));
        QCOMPARE(board.rules.drag(6, 4, board.asker), BoardSlots::Move::Nothing);
        QVERIFY(board.rules.holdsPicture(4));
        QVERIFY(board.asker.questions().isEmpty());
    }

    void effectsRunOnSelectedSlotsAndRestoreUndoesThem()
    {
        Board board;
        board.writeJpeg(QStringLiteral("1001.a"), halves(40, 30));
        board.writeJpeg(QStringLiteral("1001.b"), halves(40, 30));
        board.rules.place({{1, QStringLiteral("1001.a")}, {2, QStringLiteral("1001.b")}});
        board.rules.toggleSelection(1);
        // Effects stack in call order. Column 5 goes from red to blue with the mirror, then to the
        // inverse of blue with the negative, while unselected slot 2 stays red.
        board.rules.applyToSelected(BoardSlots::Effect::Mirror);
        board.rules.applyToSelected(BoardSlots::Effect::Negative);
        QVERIFY(near(centre(board.holders.pictures[1], 5), QColor(255, 255, 0))); // blue inverted
        QVERIFY(near(centre(board.holders.pictures[2], 5), Qt::red));             // not selected
        // A single Restore undoes both effects and returns to the picture as loaded.
        board.rules.applyToSelected(BoardSlots::Effect::Restore);
        QVERIFY(near(centre(board.holders.pictures[1], 5), Qt::red));
    }

    void saveWritesTheFullPictureAndRestoreKeepsTheLoadedOne()
    {
        Board board;
        // The file is large, so the test can tell that saving writes the full picture back and not
        // a slot-sized copy.
        const QString path = board.writeJpeg(QStringLiteral("1001.20260101"), halves(1200, 900));
        board.rules.place({{1, QStringLiteral("1001.20260101")}});
        board.rules.toggleSelection(1);
        board.rules.applyToSelected(BoardSlots::Effect::Mirror);
        // saveSelected returns how many pictures it wrote (1 here). It overwrites the file under
        // the slot's name and asks nothing when it succeeds.
        QCOMPARE(board.rules.saveSelected(board.asker), 1);
        QVERIFY(board.asker.questions().isEmpty());

        Picture saved;
        QCOMPARE(loadPictureFile(path, saved), 0);
        QCOMPARE(saved.width(), 1200);
        QCOMPARE(saved.height(), 900);
        QVERIFY(near(centre(saved, 10), Qt::blue));
        QVERIFY(near(centre(saved, 1190), Qt::red));
        // Saving does not replace the restore copy: Restore still returns to the red-left picture
        // that was loaded, not the mirrored one just saved.
        board.rules.applyToSelected(BoardSlots::Effect::Restore);
        QVERIFY(near(centre(board.holders.pictures[1], 10), Qt::red));
    }

    void saveFailureIsTold()
    {
        Board board;
        board.put(1, Qt::gray, QStringLiteral("1001.held"));
        QDir(board.folder.path()).mkdir(QStringLiteral("1001.held")); // a folder cannot be overwritten
        // Both saves must fail: slot 1's name is a folder, and slot 2's name leads out of the
        // title folder. The result is 0, and one question lists both names.
        board.put(2, Qt::gray, QStringLiteral("../outside.jpg"));
        board.rules.toggleSelection(1);
        board.rules.toggleSelection(2);
        QCOMPARE(board.rules.saveSelected(board.asker), 0);
        QCOMPARE(board.asker.questions().size(), 1);
        const QString text = board.asker.questions()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("그림을 저장하지 못했습니다.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1001.held")) && text.contains(QStringLiteral("../outside.jpg")));
        QVERIFY(!QFile::exists(board.folder.file(QStringLiteral("../outside.jpg"))));
    }

    void placingSkipsFilesThatDoNotLoad()
    {
        Board board;
        board.writeJpeg(QStringLiteral("1001.a"), halves(40, 30));
        board.writeJpeg(QStringLiteral("1001.c"), halves(40, 30));
        QFile truncated(board.folder.file(QStringLiteral("1001.b")));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        // A short file that is not a whole picture, so loading it fails.
        truncated.write(QByteArray("\xFF\xD8\xFF\xE0 not a whole picture", 24));
        truncated.close();
        board.put(1, Qt::green, QStringLiteral("kept"));
        board.put(3, Qt::green, QStringLiteral("kept too"));

        const QStringList names{QStringLiteral("1001.a"), QStringLiteral("1001.b"), QStringLiteral("1001.c"),
                                QStringLiteral("no-such-file")};
        // placeInEmptySlots skips filled slots 1 and 3. 1001.a goes to slot 2; 1001.b fails to
        // load and uses no slot; 1001.c takes the next empty slot, 4; the missing file is skipped.
        // That gives {2, 4}.
        QCOMPARE(board.rules.placeInEmptySlots(names), (QList<int>{2, 4}));
        QCOMPARE(board.workstation.globals.Cmp_Nm[2], QStringLiteral("1001.a"));
        QCOMPARE(board.workstation.globals.Cmp_Nm[4], QStringLiteral("1001.c"));
        QCOMPARE(board.workstation.globals.Cmp_Nm[3], QStringLiteral("kept too"));

        // A file that does not load leaves the slot as it was.
        QCOMPARE(board.rules.place({{1, QStringLiteral("1001.b")}}), QList<int>{});
        QCOMPARE(board.workstation.globals.Cmp_Nm[1], QStringLiteral("kept"));
        QVERIFY(near(centre(board.holders.pictures[1], 5), Qt::green));
    }

    void removeAndViewerTakeTheSelection()
    {
        Board board;
        for (int slot : {2, 5, 6, 7})
            board.put(slot, Qt::gray, QStringLiteral("n%1").arg(slot));
        board.rules.toggleSelection(6);
        board.rules.toggleSelection(2);
        // Two slots are selected and two extra pictures are passed, one of them empty; the result
        // holds 3.
        QCOMPARE(board.rules.viewerPictures({plain(Qt::red), Picture()}).size(), 3);
        // Row r covers slots 4r+1 to 4r+4 whatever is selected. Row 1 holds filled slots 5, 6 and
        // 7, and row 4 (slots 17 to 20) is empty.
        QCOMPARE(board.rules.rowPictures(1).size(), 3); // slots 5 to 8
        QCOMPARE(board.rules.rowPictures(4).size(), 0);
        // Removal empties selected slots 2 and 6, blanks their names and clears the queue.
        board.rules.removeSelected();
        QCOMPARE(board.rules.filledSlots(), (QList<int>{5, 7}));
        QCOMPARE(board.workstation.globals.Cmp_Nm[2], QString());
        QCOMPARE(board.queue(), (QList<int>{0, 0, 0, 0}));
    }

    void fileListSortsSearchesAndFindsChartRuns()
    {
        test::TempFolder folder;
        // Names are chosen to test ordering (1001 before 10011 before 2002), a name without a dot
        // and a non-ASCII name. The sub-folder below must not be listed.
        for (const char* name : {"2002.b", "1001.b", "1001.a", "10011.a", "noextension", "메모.txt", "1001.c"}) {
            QFile file(folder.file(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        TitleFileList list;
        QVERIFY(list.fill(folder.path()));
        QStringList names;
        for (const TitleFile& file : list.files())
            names << file.name;
        // The list holds files only, sorted by name, with the folder "sub" left out.
        QCOMPARE(names, (QStringList{"1001.a", "1001.b", "1001.c", "10011.a", "2002.b", "noextension",
                                     QString::fromUtf8("메모.txt")}));
        QCOMPARE(list.at(0).path, QDir(folder.path()).filePath(QStringLiteral("1001.a")));
        // findPrefix trims the typed text and ignores case. " 2002 " finds index 4 and "NOEXT"
        // finds "noextension"; text with no match, or only blanks, gives -1.
        QCOMPARE(list.findPrefix(QStringLiteral(" 2002 ")), 4);
        QCOMPARE(list.findPrefix(QStringLiteral("NOEXT")), 5);
        QCOMPARE(list.findPrefix(QStringLiteral("3")), -1);
        QCOMPARE(list.findPrefix(QStringLiteral("  ")), -1);
        // chartRun starts at the given index and takes following files with the same chart number.
        // From index 1 it takes 1001.b and 1001.c but not 1001.a before it, and it stops at
        // 10011.a.
        QCOMPARE(list.chartRun(1), (QList<int>{1, 2})); // stops before 10011
        QCOMPARE(list.chartRun(5), QList<int>{5});
        // The chart is the text before the first dot, trimmed and upper-cased: " ab.c.d" gives
        // "AB".
        QCOMPARE(TitleFileList::chartOf(QStringLiteral(" ab.c.d")), QStringLiteral("AB"));

        TitleFileList missing;
        // fill reports false for a missing folder and leaves the list empty.
        QVERIFY(!missing.fill(folder.file(QStringLiteral("gone"))));
        QCOMPARE(missing.count(), 0);
    }

    void printGridPlacesFourAPictureRowWithNamesBelow_data()
    {
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        // Picture m sits at column 2 + m % 4 and row 4 + 2 * (m / 4), and its name goes in the row
        // below. For m = 19: column 2 + 3 = 5 and row 4 + 2 * 4 = 12.
        QTest::newRow("first") << 0 << 2 << 4;
        QTest::newRow("fourth") << 3 << 5 << 4;
        QTest::newRow("fifth") << 4 << 2 << 6;
        QTest::newRow("seventh") << 6 << 4 << 6;
        QTest::newRow("twentieth") << 19 << 5 << 12;
    }
    void printGridPlacesFourAPictureRowWithNamesBelow()
    {
        QFETCH(int, m);
        QFETCH(int, column);
        QFETCH(int, row);
        QStringList names;
        for (int i = 0; i <= m; ++i)
            names << QStringLiteral(" 1001.%1 ").arg(i);
        const QList<BoardPrintCell> cells = BoardPrintGrid::cells(QStringLiteral("/titles"), names);
        QCOMPARE(cells.size(), m + 1);
        QCOMPARE(cells[m].column, column);
        QCOMPARE(cells[m].row, row);
        QCOMPARE(cells[m].name, QStringLiteral("1001.%1").arg(m));
        QCOMPARE(cells[m].file, QStringLiteral("/titles/1001.%1").arg(m));
    }

    void printSheetHoldsThePicturesFromTheirFilesWithNamesBelow()
    {
        Board board;
        QStringList names;
        for (int k = 1; k <= 7; ++k) {
            names << QStringLiteral("1001.%1").arg(k);
            // The sixth picture, index 5, would sit at column 3, row 6, so that cell must hold no
            // picture while its name row still shows "1001.6".
            if (k != 6) // the sixth file is gone
                board.writeJpeg(names.last(), halves(40, 30));
        }
        // Row 2, column 2 holds the sheet's heading text. Picture rows 4 and 6 carry names in rows
        // 5 and 7.
        const Sheet sheet = boardPrintSheet(BoardPrintGrid::cells(board.folder.path(), names));
        QCOMPARE(sheet.text(2, 2), QStringLiteral("Sample Picture"));
        QList<QPair<int, int>> pictured;
        for (int row = 4; row <= 7; ++row)
            for (int column = 1; column <= 6; ++column)
                if (sheet.cell(row, column).picture.holdsPicture())
                    pictured.append({row, column});
        QCOMPARE(pictured, (QList<QPair<int, int>>{{4, 2}, {4, 3}, {4, 4}, {4, 5}, {6, 2}, {6, 4}}));
        QCOMPARE(sheet.text(5, 5), QStringLiteral("1001.4"));
        QCOMPARE(sheet.text(7, 3), QStringLiteral("1001.6"));
        QCOMPARE(sheet.text(7, 4), QStringLiteral("1001.7"));
        // The sheet keeps the picture at its file size of 40 pixels wide.
        QCOMPARE(sheet.cell(4, 2).picture.width(), 40);
    }
};

// No widgets are created here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(BoardRulesTest)
#include "BoardRulesTest.moc"
