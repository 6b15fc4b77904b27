/*
 * Tests CaptureSlots, the rules behind the capture window's picture slots, with no widgets. Bench
 * builds a workstation over a temporary folder. It has a register table, scripted answers, and
 * memory holders in place of the picture boxes. Slot 0 is the large view, slots 1 to 8 take
 * captured frames, and higher slots hold reference pictures. Selections go into the four-cell
 * queue in globals.Sel_Order. Capture, delete, clear, import, drop and viewer hand-off each act on
 * that queue and on the per-slot CaptureState arrays, and delete also asks questions and may
 * remove register rows.
 */
#include "support/MemorySlotHolders.h"

#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "capture/CaptureSlots.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"
#include "platform/picture/PictureFile.h"
#include "workstation/Class_Capture.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace ortivue;

namespace {

// A fixed day handed to clearing, deleting and importing, so results never depend on the clock.
const QString kToday = QStringLiteral("20261213");

// A single-colour picture. Tests use its colour to tell which source filled a slot.
Picture plain(QColor colour, int width = 32, int height = 24)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// A workstation over a private data folder whose register lives in the folder too.
struct Bench {
    // The members start in the order they are declared. The workstation needs folder and asker,
    // and rules needs workstation, holders and undo, so this order must stay.
    test::TempFolder folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    test::MemorySlotHolders holders;
    UndoStack undo;
    CaptureSlots rules{workstation, holders, undo};

    explicit Bench(const QString& orbScanFolder = {})
    {
        // Setup entry 32 points at a chart folder inside the bench folder. Entry 445 holds the
        // given orbScan folder, which is empty when none is given. After start-up, the register
        // table is created at Path_ChartGrp, where addRegisterRow and registerHas look.
        test::writeSetupDatabase(workstation.db(), folder.file(QStringLiteral("setup.mdb")),
                                 {{32, folder.file(QStringLiteral("chart"))}, {445, orbScanFolder}});
        workstation.startUp();
        DbError error;
        workstation.db().create(workstation.currentSetup().Path_ChartGrp(), DbTables::Register, error);
    }

    // Filling a slot sets both its holder picture and Pic_In. Rules that look for free slots read
    // Pic_In.
    void fill(int slot, QColor colour = Qt::gray)
    {
        holders.pictures[slot] = plain(colour);
        workstation.capture.Pic_In[slot] = kTrue;
    }
    // Returns cells 1 to 4 of Sel_Order; cell 0 is not part of the queue. The tests show capture
    // slot n queued as n+20, bookmark picture n as 50+n, and a board slot as its own number.
    QList<int> queue() const
    {
        const auto& cells = workstation.globals.Sel_Order;
        return {cells[1], cells[2], cells[3], cells[4]};
    }
    // Files a register row for a slot the way a save would. Pic_Nm is "chart.date" followed by the
    // number, so chart 1234, date 20261201 and number 1 give "1234.202612011". The row key is
    // registerKey(slot), which the tests look up as "20261201^1234^1". A failing QVERIFY2 here
    // returns only from this helper but still marks the test failed.
    void addRegisterRow(int slot, qint16 number)
    {
        CaptureState& state = workstation.capture;
        state.Pic_No[slot] = number;
        state.Pic_Nm[slot] = QStringLiteral("%1.%2%3").arg(state.Cur_ChtNo, state.Cur_Ymd).arg(number);
        Class_Capture& record = *workstation.globals.CaptureRec;
        record.setDbPath(workstation.currentSetup().Path_ChartGrp());
        record.Clear();
        record.setFindItem(state.registerKey(slot));
        record.setRec_Key(state.registerKey(slot));
        record.setRec_Code(state.Cur_ChtNo);
        record.setRec_Ymd(state.Cur_Ymd);
        record.setRec_PicNo(number);
        record.setRec_PicNm(state.Pic_Nm[slot]);
        QVERIFY2(record.Insert(), qPrintable(record.ErrText()));
    }
    // Looks a key up in the register at the same path addRegisterRow writes to.
    bool registerHas(const QString& key)
    {
        Class_Capture& record = *workstation.globals.CaptureRec;
        record.setDbPath(workstation.currentSetup().Path_ChartGrp());
        record.setFindItem(key);
        record.Find();
        return record.Finded();
    }
};

} // namespace

using Slots = QList<int>;

class CaptureSlotsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows cover which free slots a single capture or a burst takes, and whether the undo stack
    // survives. Slot 9 in the last row is a reference slot, so all eight capture slots count as
    // full.
    void capturePlayFillsFreeSlots_data()
    {
        QTest::addColumn<Slots>("filledBefore");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<bool>("liveOn");
        QTest::addColumn<bool>("videoRunning");
        QTest::addColumn<Slots>("taken");
        QTest::addColumn<bool>("undoKept");

        QTest::newRow("select takes the first free slot") << Slots{1, 2} << false << true << true << Slots{3} << false;
        QTest::newRow("burst from the first free slot replaces later ones")
            << Slots{3} << true << true << true << Slots{1, 2, 3, 4, 5, 6, 7, 8} << false;
        QTest::newRow("burst starts after the filled front")
            << Slots{1, 2, 3, 4, 5} << true << true << true << Slots{6, 7, 8} << false;
        QTest::newRow("select with all eight full takes nothing")
            << Slots{1, 2, 3, 4, 5, 6, 7, 8} << false << true << true << Slots{} << true;
        QTest::newRow("burst with all eight full takes nothing")
            << Slots{1, 2, 3, 4, 5, 6, 7, 8} << true << true << true << Slots{} << true;
        QTest::newRow("free slot but no live video still empties undo")
            << Slots{} << false << true << false << Slots{} << false;
        QTest::newRow("live video not in front does nothing at all")
            << Slots{} << true << false << true << Slots{} << true;
        QTest::newRow("reference slots do not count as free") << Slots{1, 2, 3, 4, 5, 6, 7, 8, 9} << false << true
                                                             << true << Slots{} << true;
    }
    void capturePlayFillsFreeSlots()
    {
        QFETCH(Slots, filledBefore);
        QFETCH(bool, continuous);
        QFETCH(bool, liveOn);
        QFETCH(bool, videoRunning);
        QFETCH(Slots, taken);
        QFETCH(bool, undoKept);

        Bench bench;
        for (int slot : filledBefore)
            bench.fill(slot);
        // One undo page is pushed, so each row can see whether Capture_Play emptied the stack.
        bench.undo.push(plain(Qt::black));
        int frameNumber = 0;
        // The nth call returns a frame with red n, so the ith slot taken must hold red i+1. This
        // proves frames are taken one per slot in order. A stopped video gives a null picture.
        const auto frames = [&] {
            ++frameNumber;
            return videoRunning ? plain(QColor(frameNumber, 0, 0)) : Picture();
        };

        const CaptureSlots::CaptureOutcome outcome = bench.rules.Capture_Play(liveOn, continuous, frames);

        QCOMPARE(outcome.filled, taken);
        QCOMPARE(bench.undo.TempPage(), undoKept ? 1 : 0);
        for (int i = 0; i < taken.size(); ++i) {
            const int slot = taken[i];
            QCOMPARE(bench.workstation.capture.Pic_In[slot], kTrue);
            QCOMPARE(bench.holders.pictures[slot].image().pixelColor(0, 0), QColor(i + 1, 0, 0));
        }
        // Slot 0, the large view, stays empty in every row.
        QVERIFY(!bench.holders.pictures[0].holdsPicture()); // frames never go to the large view
        // Every capture slot is filled exactly when it was filled before or was taken now.
        for (int slot = 1; slot <= 8; ++slot)
            QCOMPARE(bench.workstation.capture.Pic_In[slot] != 0,
                     filledBefore.contains(slot) || taken.contains(slot));
    }

    // Both rows run with the bookmark window open and closed. Only an open window is told about a
    // bookmark pushed out of the queue.
    void fifthSelectionDeselectsTheOldest_data()
    {
        QTest::addColumn<bool>("bookmarkOpen");
        QTest::newRow("bookmark window open") << true;
        QTest::newRow("bookmark window closed") << false;
    }
    void fifthSelectionDeselectsTheOldest()
    {
        QFETCH(bool, bookmarkOpen);
        Bench bench;
        GlobalModule& globals = bench.workstation.globals;
        globals.BookMark_Open = truth(bookmarkOpen);
        globals.BookMark_Sel[2] = kTrue;
        // The queue starts with bookmark picture 2, coded 52, already in cell 1.
        globals.Sel_Order = {0, 52, 0, 0, 0};
        QList<int> bookmarksTold;
        bench.rules.bookmarkDeselected = [&](int picture) { bookmarksTold << picture; };

        // Slots 1, 9 and 20 join as 21, 29 and 40, which fills the four cells {52,21,29,40}.
        for (int slot : {1, 9, 20})
            bench.rules.toggleSelection(slot);
        QCOMPARE(bench.queue(), (QList<int>{52, 21, 29, 40}));
        // A fifth selection shifts out the oldest code, 52, and appends 24.
        bench.rules.toggleSelection(4); // pushes out the bookmark picture
        QCOMPARE(bench.queue(), (QList<int>{21, 29, 40, 24}));
        // With the window closed, BookMark_Sel[2] stays set and nothing is told. With it open, the
        // flag clears and picture 2 is reported.
        QCOMPARE(globals.BookMark_Sel[2], truth(!bookmarkOpen));
        QCOMPARE(bookmarksTold, bookmarkOpen ? QList<int>{2} : QList<int>{});

        // Next, 21 is the oldest, so capture slot 1 loses Pic_Sel and its highlight.
        bench.rules.toggleSelection(5); // pushes out capture slot 1
        QCOMPARE(bench.queue(), (QList<int>{29, 40, 24, 25}));
        QCOMPARE(bench.workstation.capture.Pic_Sel[1], kFalse);
        QVERIFY(!bench.holders.highlights[1]);
        QVERIFY(bench.holders.highlights[5]);

        // Toggling slot 20, coded 40, off again removes it. The later codes close the gap and a 0
        // fills the last cell.
        bench.rules.toggleSelection(40 - 20); // off again: leaves the queue
        QCOMPARE(bench.queue(), (QList<int>{29, 24, 25, 0}));
        QVERIFY(!bench.holders.highlights[20]);
    }

    // A board slot pushed out by a capture selection loses its selection on the board too,
    // so no more than four pictures stay selected across the windows.
    void fifthSelectionDeselectsABoardSlot()
    {
        Bench bench;
        GlobalModule& globals = bench.workstation.globals;
        globals.Cmp_Sel[7] = kTrue;
        globals.Sel_Order = {0, 7, 0, 0, 0};
        QList<int> boardTold;
        bench.rules.boardDeselected = [&](int slot) { boardTold << slot; };
        // Four capture selections after board code 7 push 7 out. The board flag is cleared and
        // boardDeselected gets slot 7.
        for (int slot : {1, 2, 3, 4})
            bench.rules.toggleSelection(slot);
        QCOMPARE(bench.queue(), (QList<int>{21, 22, 23, 24}));
        QCOMPARE(globals.Cmp_Sel[7], kFalse);
        QCOMPARE(boardTold, QList<int>{7});
    }

    // Form_Clear2 empties the queue and the capture slots but keeps reference pictures. Form_Clear
    // then empties reference slots without touching the queue.
    void clearingKeepsOrEmptiesTheQueue()
    {
        Bench bench;
        CaptureState& state = bench.workstation.capture;
        for (int slot : {0, 1, 8, 9, 20})
            bench.fill(slot);
        bench.rules.toggleSelection(1);
        bench.rules.toggleSelection(9);
        state.Cur_ChtNo = QStringLiteral("1234");
        state.Pic_No[1] = 3;
        int captionsTold = 0;
        bench.rules.patientChanged = [&] { ++captionsTold; };

        // The queue empties, and slots 0, 1 and 8 lose their pictures. Slot 9 keeps its picture
        // but is deselected. Pic_No survives, the chart number is cleared, the date becomes
        // kToday, and patientChanged runs once.
        bench.rules.Form_Clear2(kToday);
        QCOMPARE(bench.queue(), (QList<int>{0, 0, 0, 0}));
        for (int slot : {0, 1, 8})
            QVERIFY(!bench.holders.pictures[slot].holdsPicture());
        QVERIFY(bench.holders.pictures[9].holdsPicture()); // reference pictures stay, deselected
        QCOMPARE(state.Pic_In[9], kTrue);
        QCOMPARE(state.Pic_Sel[9], kFalse);
        QVERIFY(!bench.holders.highlights[9]);
        QCOMPARE(state.Pic_No[1], qint16(3));
        QCOMPARE(state.Cur_ChtNo, QString());
        QCOMPARE(state.Cur_Ymd, kToday);
        QCOMPARE(captionsTold, 1);

        bench.rules.toggleSelection(9);
        // Slot 9 is emptied here while its code 29 stays queued. Selecting it again appends a
        // second 29.
        bench.rules.Form_Clear(kToday);
        QVERIFY(!bench.holders.pictures[9].holdsPicture());
        QCOMPARE(bench.queue(), (QList<int>{29, 0, 0, 0})); // left as it was
        bench.fill(9);
        bench.rules.toggleSelection(9);
        QCOMPARE(bench.queue(), (QList<int>{29, 29, 0, 0})); // the old code stays beside the new one
    }

    // Rows pair the three-way answer with the selection, and list which slots must be empty or
    // filled afterwards. "Yes" empties slots 1 and 2, both unfiled, whether or not they were
    // selected, and first asks about those two unfiled pictures. "No" empties only the selected
    // slots.
    void deleteAsksThreeWays_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<Slots>("selected");
        QTest::addColumn<Slots>("emptied");
        QTest::addColumn<Slots>("kept");
        // The answer to "저장하지 않은 화상이 ...", asked only before "Yes" empties unfiled pictures.
        QTest::addColumn<int>("unfiledAnswer");
        constexpr int notAsked = -1;
        QTest::newRow("cancel") << int(AskAnswer::Cancel) << Slots{2, 10} << Slots{} << Slots{1, 2, 10, 11}
                                << notAsked;
        QTest::newRow("yes clears the capture slots only")
            << int(AskAnswer::Yes) << Slots{2, 10} << Slots{1, 2} << Slots{10, 11} << int(AskAnswer::Yes);
        QTest::newRow("yes, unfiled pictures kept")
            << int(AskAnswer::Yes) << Slots{2, 10} << Slots{} << Slots{1, 2, 10, 11} << int(AskAnswer::No);
        QTest::newRow("no with reference slots only") << int(AskAnswer::No) << Slots{10} << Slots{10}
                                                      << Slots{1, 2, 11} << notAsked;
        QTest::newRow("no with capture and reference slots")
            << int(AskAnswer::No) << Slots{2, 10} << Slots{2, 10} << Slots{1, 11} << notAsked;
    }
    // Slots 1, 2, 10 and 11 are all filled and none of them is filed, so no register question
    // follows.
    void deleteAsksThreeWays()
    {
        QFETCH(int, answer);
        QFETCH(Slots, selected);
        QFETCH(Slots, emptied);
        QFETCH(Slots, kept);
        QFETCH(int, unfiledAnswer);
        Bench bench;
        for (int slot : {1, 2, 10, 11})
            bench.fill(slot);
        for (int slot : selected)
            bench.rules.toggleSelection(slot);
        // Answers are used in the order queued: first the three-way question, then the unfiled
        // question when the row expects it.
        bench.asker.queueAnswer(AskAnswer(answer));
        if (unfiledAnswer >= 0)
            bench.asker.queueAnswer(AskAnswer(unfiledAnswer));

        bench.rules.deleteSelected(kToday);

        // No register question for pictures never filed; the unfiled question only before they go.
        QCOMPARE(bench.asker.questions().size(), unfiledAnswer >= 0 ? 2 : 1);
        if (unfiledAnswer >= 0)
            QCOMPARE(bench.asker.questions().at(1).text, QStringLiteral("저장하지 않은 화상이 2장 있습니다.\n지우고 계속할까요?"));
        const Question& question = bench.asker.questions().first();
        QCOMPARE(question.title, QStringLiteral("화상 지우기"));
        QCOMPARE(question.buttons, AskButtons::YesNoCancel);
        // The three-way question has three paragraphs separated by blank lines.
        QCOMPARE(question.text.split(QStringLiteral("\n\n")).size(), 3);
        for (int slot : emptied) {
            QVERIFY2(!bench.holders.pictures[slot].holdsPicture(), qPrintable(QString::number(slot)));
            QCOMPARE(bench.workstation.capture.Pic_In[slot], kFalse);
        }
        for (int slot : kept)
            QVERIFY2(bench.holders.pictures[slot].holdsPicture(), qPrintable(QString::number(slot)));
        // Unless the run was cancelled or the unfiled pictures were kept, the queue and every
        // selection flag from 1 to 20 end up cleared.
        if (AskAnswer(answer) != AskAnswer::Cancel && unfiledAnswer != int(AskAnswer::No)) {
            QCOMPARE(bench.queue(), (QList<int>{0, 0, 0, 0}));
            for (int slot = 1; slot <= 20; ++slot)
                QCOMPARE(bench.workstation.capture.Pic_Sel[slot], kFalse);
        }
    }

    void deleteRemovesRegisterRowsOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("rowsGo");
        QTest::newRow("rows deleted") << true;
        QTest::newRow("rows kept") << false;
    }
    // Slots 1 to 3 have register rows 1 to 3, and slots 1 and 2 are selected. Answering "No"
    // empties only those two. The database question that follows decides whether their rows go
    // too.
    void deleteRemovesRegisterRowsOnlyWhenConfirmed()
    {
        QFETCH(bool, rowsGo);
        Bench bench;
        CaptureState& state = bench.workstation.capture;
        state.Cur_ChtNo = QStringLiteral("1234");
        state.Cur_Ymd = QStringLiteral("20261201");
        for (int slot : {1, 2, 3})
            bench.fill(slot);
        bench.addRegisterRow(1, 1);
        bench.addRegisterRow(2, 2);
        bench.addRegisterRow(3, 3);
        const QString filed = bench.folder.file(QStringLiteral("1234.202612011"));
        QVERIFY(savePictureJpeg(plain(Qt::red), filed, 2) == 0);
        bench.rules.toggleSelection(1);
        bench.rules.toggleSelection(2);
        // The first "No" goes to the three-way question; the second answer goes to the database
        // question.
        bench.asker.queueAnswer(AskAnswer::No);
        bench.asker.queueAnswer(rowsGo ? AskAnswer::Yes : AskAnswer::No);

        bench.rules.deleteSelected(kToday);

        QCOMPARE(bench.asker.questions().size(), 2);
        const Question& second = bench.asker.questions().at(1);
        QCOMPARE(second.text, QStringLiteral("Database도 삭제를 할까요?"));
        QCOMPARE(second.title, QStringLiteral("Delete"));
        QCOMPARE(second.defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
        // Rows 1 and 2 go only on "Yes", and row 3 of the unselected slot always stays. The
        // picture file on disk is never removed.
        QCOMPARE(bench.registerHas(QStringLiteral("20261201^1234^1")), !rowsGo);
        QCOMPARE(bench.registerHas(QStringLiteral("20261201^1234^2")), !rowsGo);
        QVERIFY(bench.registerHas(QStringLiteral("20261201^1234^3")));
        QVERIFY(QFile::exists(filed)); // the picture file stays on disk
        // Deleted slots have Pic_No set to -1; slot 3 keeps its number.
        QCOMPARE(state.Pic_No[1], qint16(-1));
        QCOMPARE(state.Pic_No[2], qint16(-1));
        QCOMPARE(state.Pic_No[3], qint16(3));
        QVERIFY(!bench.holders.pictures[1].holdsPicture());
        QVERIFY(bench.holders.pictures[3].holdsPicture());
    }

    void deleteTouchesOnlyTheRowsOfRegisterPictures()
    {
        Bench bench;
        CaptureState& state = bench.workstation.capture;
        state.Cur_ChtNo = QStringLiteral("1234");
        state.Cur_Ymd = QStringLiteral("20261201");
        bench.fill(2);
        bench.fill(4);
        bench.addRegisterRow(2, 2);
        bench.addRegisterRow(4, 3); // picture #3, not selected
        // Slot 1 once held picture #3; its new frame was never filed but keeps the number.
        bench.fill(1);
        state.Pic_No[1] = 3;
        // Slot 1 carries number 3 but no Pic_Nm, so deleting it must leave row 3, which belongs to
        // slot 4. Only slot 2's row goes.
        bench.rules.toggleSelection(1);
        bench.rules.toggleSelection(2);
        bench.asker.queueAnswer(AskAnswer::No);
        bench.asker.queueAnswer(AskAnswer::Yes);

        bench.rules.deleteSelected(kToday);

        QVERIFY(!bench.registerHas(QStringLiteral("20261201^1234^2")));
        QVERIFY(bench.registerHas(QStringLiteral("20261201^1234^3")));
        QVERIFY(bench.holders.pictures[4].holdsPicture());
    }

    void newPictureForgetsTheRegisterPicture_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("burst") << "burst";
        QTest::newRow("scan") << "scan";
        QTest::newRow("drop") << "drop";
    }
    // Each of the three ways to put a new picture into slot 3 must clear everything that tied the
    // slot to its filed picture.
    void newPictureForgetsTheRegisterPicture()
    {
        QFETCH(QString, how);
        Bench bench;
        CaptureState& state = bench.workstation.capture;
        bench.fill(1);
        bench.fill(3, Qt::green);
        state.Pic_Nm[3] = QStringLiteral("202612013");
        state.Pic_No[3] = 3;
        state.Pic_Ymd[3] = QStringLiteral("20261201");
        state.Pic_Sub[3] = QStringLiteral("임플란트");
        state.Pic_Title[3] = QStringLiteral("수술전");
        state.Pic_Mm[3] = QStringLiteral("소견");
        // Slot 3 is set up as a filed picture, with its name, number, date, titles, memo and filed
        // copy.
        state.filedPicture[3] = bench.holders.pictures[3];
        // The scan takes the first free slot: slot 3 was emptied and keeps only its number.
        if (how == QLatin1String("scan")) {
            bench.rules.clearSlot(3);
            bench.fill(2);
        }

        const Picture fresh = plain(Qt::magenta);
        // With slots 1 and 3 filled, a burst starts at free slot 2 and runs on over slot 3. A drop
        // uses work mode 2, the mode in which dropOnSlot accepts pictures.
        if (how == QLatin1String("burst"))
            QVERIFY(bench.rules.Capture_Play(true, true, [&] { return fresh; }).filled.contains(3));
        else if (how == QLatin1String("scan"))
            QCOMPARE(bench.rules.storeScan(fresh), 3);
        else
            QVERIFY(bench.rules.dropOnSlot(3, fresh, 2));

        // After any route, slot 3 holds the fresh picture, its number is 0, and every filed field
        // is empty.
        QVERIFY(bench.holders.pictures[3].samePictureAs(fresh));
        QCOMPARE(state.Pic_In[3], kTrue);
        QVERIFY(state.Pic_Nm[3].isEmpty());
        QCOMPARE(state.Pic_No[3], qint16(0));
        QVERIFY(state.Pic_Ymd[3].isEmpty());
        QVERIFY(state.Pic_Sub[3].isEmpty());
        QVERIFY(state.Pic_Title[3].isEmpty());
        QVERIFY(state.Pic_Mm[3].isEmpty());
        QVERIFY(!state.filedPicture[3].holdsPicture());
    }

    // Rows vary whether the folder is set, which files it holds, and the answer about losing
    // unfiled slots 1 and 3. The test expects l.bmp in slot 1 and r.bmp in slot 2.
    void orbScanImport_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("answer"); // to losing the unfiled pictures of slots 1 and 3
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Slots>("filled");
        const int yes = int(AskAnswer::Yes), no = int(AskAnswer::No);
        QTest::newRow("no folder set") << false << QStringList{"l.bmp", "r.bmp"} << yes << false << Slots{1, 3};
        QTest::newRow("both pictures") << true << QStringList{"l.bmp", "r.bmp"} << yes << true << Slots{1, 2};
        QTest::newRow("only the right one") << true << QStringList{"r.bmp"} << yes << true << Slots{2};
        // A file that does not load (one still being written) stays for the next import.
        QTest::newRow("a damaged left one is skipped and kept")
            << true << QStringList{"l.bmp:damaged", "r.bmp"} << yes << true << Slots{2};
        QTest::newRow("an empty folder clears nothing") << true << QStringList{} << yes << false << Slots{1, 3};
        QTest::newRow("unfiled pictures kept when the user declines")
            << true << QStringList{"l.bmp", "r.bmp"} << no << true << Slots{1, 3};
    }
    void orbScanImport()
    {
        QFETCH(bool, configured);
        QFETCH(QStringList, files);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(Slots, filled);
        test::TempFolder orbScan;
        // The folder is stored with spaces around it, and the import is still expected to find it.
        Bench bench(configured ? QStringLiteral("  %1 ").arg(orbScan.path()) : QString());
        bench.fill(1);
        bench.fill(3);
        for (const QString& entry : files) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            // A damaged file starts like a bitmap but holds no image, so loading it fails.
            if (entry.endsWith(QStringLiteral(":damaged"))) {
                QFile file(orbScan.file(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("BMnot a bitmap");
            } else {
                QVERIFY(plain(Qt::blue, 40, 30).image().save(orbScan.file(name), "BMP"));
            }
        }

        bench.asker.queueAnswer(AskAnswer(answer));

        // Setup(445) is the entry that Bench wrote the folder into. loadPictureFile is the loader
        // that reads each file.
        bench.rules.importOrbScan(bench.workstation.Setup(445), kToday, loadPictureFile);

        // The question comes only when the folder is set and holds files. An empty folder clears
        // nothing and asks nothing.
        QCOMPARE(bench.asker.questions().size(), asked ? 1 : 0);
        const bool imported = configured && AskAnswer(answer) == AskAnswer::Yes;
        for (int slot = 1; slot <= 8; ++slot)
            QCOMPARE(bench.workstation.capture.Pic_In[slot] != 0, filled.contains(slot));
        // Only files that were imported are removed from the folder. A damaged file stays, and
        // everything stays when the import did not go ahead.
        for (const QString& entry : files)
            QCOMPARE(QFile::exists(orbScan.file(entry.section(QLatin1Char(':'), 0, 0))),
                     !imported || entry.endsWith(QStringLiteral(":damaged")));
        // Width 40 shows slot 2 holds the imported 40x30 bitmap, not the 32-wide filler.
        if (configured && filled.contains(2))
            QCOMPARE(bench.holders.pictures[2].width(), 40);
    }

    void mouseOnSlots_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("press");
        QTest::newRow("left on a filled slot") << 3 << int(Qt::LeftButton) << int(CaptureSlots::Press::ShownInLargeView);
        QTest::newRow("left on an empty slot") << 12 << int(Qt::LeftButton) << int(CaptureSlots::Press::AskTitleLibrary);
        QTest::newRow("right on the large view") << 0 << int(Qt::RightButton) << int(CaptureSlots::Press::HandToViewer);
        QTest::newRow("right on an empty slot") << 12 << int(Qt::RightButton) << int(CaptureSlots::Press::HandToViewer);
    }
    // Slot 3 is filled and one undo page is pushed before each press.
    void mouseOnSlots()
    {
        QFETCH(int, slot);
        QFETCH(int, button);
        QFETCH(int, press);
        Bench bench;
        bench.fill(3, Qt::green);
        bench.undo.push(plain(Qt::black));

        QCOMPARE(int(bench.rules.slotPressed(slot, Qt::MouseButton(button))), press);

        // Only showing a slot in the large view selects it and empties the undo stack. Call_Mode
        // becomes 9 only for the title-library case and stays 0 otherwise.
        const bool shown = CaptureSlots::Press(press) == CaptureSlots::Press::ShownInLargeView;
        QCOMPARE(bench.holders.pictures[0].holdsPicture(), shown);
        QCOMPARE(bench.workstation.capture.Pic_Sel[3], truth(shown));
        QCOMPARE(bench.undo.TempPage(), shown ? 0 : 1);
        QCOMPARE(bench.workstation.program.Call_Mode,
                 qint16(CaptureSlots::Press(press) == CaptureSlots::Press::AskTitleLibrary ? 9 : 0));
        if (shown) { // a second click takes the selection back
            bench.rules.slotPressed(slot, Qt::LeftButton);
            QCOMPARE(bench.workstation.capture.Pic_Sel[3], kFalse);
        }
    }

    void viewerGetsAtMostEightPictures_data()
    {
        QTest::addColumn<Slots>("selected");
        QTest::addColumn<int>("bookmarks");
        QTest::addColumn<int>("handed");
        QTest::newRow("nothing selected") << Slots{} << 0 << 0;
        QTest::newRow("slots then bookmarks") << Slots{2, 15} << 3 << 5;
        QTest::newRow("ten slots stop at eight") << Slots{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 2 << 8;
        QTest::newRow("bookmarks fill up to eight") << Slots{1, 2, 3, 4, 5, 6} << 5 << 8;
    }
    // Selected slots come first in slot order, then bookmark pictures, capped at eight.
    // PicShow_Count records how many were handed over.
    void viewerGetsAtMostEightPictures()
    {
        QFETCH(Slots, selected);
        QFETCH(int, bookmarks);
        QFETCH(int, handed);
        Bench bench;
        for (int slot : selected) {
            // Red equal to the slot number lets the order of the handed pictures be checked.
            bench.fill(slot, QColor(slot, 0, 0));
            bench.workstation.capture.Pic_Sel[slot] = kTrue; // as a visit load may leave them
        }
        QList<Picture> fromBookmarks;
        for (int i = 0; i < bookmarks; ++i)
            fromBookmarks << plain(QColor(0, 0, 100 + i));

        const QList<Picture> pictures = bench.rules.viewerPictures(fromBookmarks);

        QCOMPARE(pictures.size(), handed);
        QCOMPARE(bench.workstation.globals.PicShow_Count, qint16(handed));
        for (int i = 0; i < handed; ++i) {
            // For slots {2,15} and three bookmarks, the pictures are red 2, red 15, then blue 100,
            // 101 and 102.
            const QColor expected = i < selected.size() ? QColor(selected[i], 0, 0)
                                                        : QColor(0, 0, 100 + i - int(selected.size()));
            QCOMPARE(pictures[i].image().pixelColor(0, 0), expected);
        }
    }

    void dropOnSlot_data()
    {
        QTest::addColumn<int>("workMode");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<bool>("taken");
        QTest::newRow("edited picture in edit mode") << 2 << "edited" << true;
        QTest::newRow("capture mode") << 0 << "edited" << false;
        QTest::newRow("scan mode") << 1 << "edited" << false;
        QTest::newRow("its own picture") << 2 << "same" << false;
        QTest::newRow("an empty holder") << 2 << "empty" << false;
    }
    // Slot 4 is filled, and each row drops a picture on it and then on empty slot 6. Only work
    // mode 2 accepts a drop.
    void dropOnSlot()
    {
        QFETCH(int, workMode);
        QFETCH(QString, dragged);
        QFETCH(bool, taken);
        Bench bench;
        bench.fill(4, Qt::green);
        Picture picture;
        // The "empty" row leaves the picture null.
        if (dragged == QLatin1String("same"))
            picture = bench.holders.pictures[4];
        else if (dragged == QLatin1String("edited"))
            picture = plain(Qt::magenta);
        const Picture before = bench.holders.pictures[4];

        // Slot 4 changes only when the drop is taken. It refuses its own picture.
        QCOMPARE(bench.rules.dropOnSlot(4, picture, workMode), taken);
        QCOMPARE(bench.holders.pictures[4].samePictureAs(before), !taken);
        // Any picture but its own goes into another slot.
        const bool takenElsewhere = workMode == 2 && picture.holdsPicture();
        QCOMPARE(bench.rules.dropOnSlot(6, picture, workMode), takenElsewhere);
        QCOMPARE(bench.workstation.capture.Pic_In[6], truth(takenElsewhere));
    }

    void closingEmptiesOnlySelectedSlots()
    {
        Bench bench;
        for (int slot : {1, 2, 12})
            bench.fill(slot);
        bench.rules.toggleSelection(2);
        bench.rules.toggleSelection(12);
        bench.workstation.capture.Pic_Nm[1] = QStringLiteral("kept");
        // Only the selected slots 2 and 12 are emptied. Slot 1 keeps its picture and name, and the
        // queue ends empty.
        bench.rules.emptySelectedSlots();
        QVERIFY(bench.holders.pictures[1].holdsPicture());
        QCOMPARE(bench.workstation.capture.Pic_Nm[1], QStringLiteral("kept"));
        QVERIFY(!bench.holders.pictures[2].holdsPicture());
        QVERIFY(!bench.holders.pictures[12].holdsPicture());
        QCOMPARE(bench.queue(), (QList<int>{0, 0, 0, 0}));
    }
};

// Runs without a GUI, since the slot holders keep pictures in memory.
QTEST_GUILESS_MAIN(CaptureSlotsTest)
#include "CaptureSlotsTest.moc"
