/*
 * Checks the rules behind the memo text, the opinion samples, the chart-number keypad, the patient
 * photo and the capture print sheet. Most slots are data-driven: a `_data` slot adds rows and its
 * test slot fetches each row's columns. Memo and keypad checks call plain functions. The sample
 * check runs once per backend through a `ClinicFixture` and reads the register back through a
 * separate connection. Photo checks write into a throwaway `TempFolder`, and print checks fill an
 * in-memory slot store. Each slot builds its own fixtures, so no state carries from one slot to
 * the next.
 */
#include "capture/CapturePrintSheet.h"
#include "capture/ChartNoKeypad.h"
#include "capture/MemoText.h"
#include "capture/OpinionSamples.h"
#include "capture/PatientPhoto.h"
#include "history/PictureHistory.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"
#include "records/CaptureModule.h"
#include "workstation/Class_Capture.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// Registers the keypad's `Action` enum with Qt's meta-type system, which `QTest::addColumn` and
// `QFETCH` need for a column of that type.
Q_DECLARE_METATYPE(ChartNoKeypad::Action)

// The rules under the memo dialog, the patient photo and the capture window's print.
class MemoPhotoPrintRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs the text as typed with the text as stored. LF, lone CR and U+2029 all become
    // CRLF, and an existing CRLF is not doubled. Three LFs give three CRLFs, so blank lines
    // survive. Text with no break, quotes and percent included, passes through unchanged.
    void memoLineBreaks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("LF") << "a\nb\n"
                            << "a\r\nb\r\n";
        QTest::newRow("CRLF stays") << "a\r\nb"
                                    << "a\r\nb";
        QTest::newRow("lone CR") << "a\rb"
                                 << "a\r\nb";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a\r\nb";
        QTest::newRow("blank lines") << "a\n\n\nb"
                                     << "a\r\n\r\n\r\nb";
        QTest::newRow("no break") << "소견 'a' 50%"
                                  << "소견 'a' 50%";
    }
    void memoLineBreaks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(memoForRegister(typed), stored);
        // Converting twice must give the same result, so text already in stored form is left as it
        // is.
        QCOMPARE(memoForRegister(memoForRegister(typed)), stored);
        // The text box shows each CRLF as a single LF; for example, "a\r\nb" comes back as "a\nb".
        QCOMPARE(memoForTextBox(stored), QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void titlesAndSamplesRoundTrip_data() { test::addBackendRows(); }
    void titlesAndSamplesRoundTrip()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        // The capture record and the samples share the workstation's database and asker, and the
        // samples are bound to the register location.
        Class_Capture record(clinic.workstation().db(), clinic.asker());
        OpinionSamples samples(record, clinic.registerLocation());
        // Both titles hold an apostrophe and a percent sign, and the large one also holds an
        // underscore. These characters are special in SQL quoting and LIKE patterns.
        const QString large = QStringLiteral("교정'%_");
        const QString small = QStringLiteral("치주'%");
        // The large title is passed with surrounding spaces, but the key checked below holds it
        // without them, so saving trims it.
        QVERIFY(samples.saveLargeTitle(QStringLiteral("  ") + large + QStringLiteral(" "), QStringLiteral("20260102")));
        QVERIFY(samples.saveSmallTitle(small, large, QStringLiteral("20260102")));
        QVERIFY(samples.saveSample(small, QStringLiteral("첫 줄 'x'\n둘째 50%\n"), QStringLiteral("20260102")));
        // A second save of the same key replaces the row.
        QVERIFY(samples.saveSample(small, QStringLiteral("  새 견본 'y'\n끝 %  "), QStringLiteral("20260103")));
        // None of the saves put a question to the user.
        QVERIFY(clinic.asker().questions().isEmpty());

        test::OtherProgram& table = clinic.registerTable();
        // There are three rows: the large title, the small title and one sample. The second sample
        // save replaced the first instead of adding a fourth row.
        QCOMPARE(table.value("select count(*) from capture").toInt(), 3);
        // Each row's key is a mark plus the title: '+' for a large title, '-' for a small title
        // and '/' for a sample. The large title row has tn1 = 1, and the small title row keeps its
        // large title in code.
        QCOMPARE(table.value("select tn1 from capture where \"key\" = ?", {QStringLiteral("+") + large}).toInt(), 1);
        QCOMPARE(table.value("select code from capture where \"key\" = ?", {QStringLiteral("-") + small})
                     .toString()
                     .trimmed(),
                 large);
        QCOMPARE(table.value("select tn1 from capture where \"key\" = ?", {QStringLiteral("/") + small}).toInt(), 3);
        // The stored sample is trimmed at both ends, its LF breaks are stored as CRLF, and ymd
        // holds the later save's value.
        QCOMPARE(table.value("select picmm from capture where \"key\" = ?", {QStringLiteral("/") + small}).toString(),
                 QStringLiteral("새 견본 'y'\r\n끝 %"));
        QCOMPARE(table.value("select ymd from capture where \"key\" = ?", {QStringLiteral("/") + small}).toString(),
                 QStringLiteral("20260103"));

        // Reading the sample back turns CRLF into LF again.
        QCOMPARE(samples.sample(small), QStringLiteral("새 견본 'y'\n끝 %"));
        // Under LIKE, '치%' would match the small title's start.
        QCOMPARE(samples.sample(QStringLiteral("치%")), QString()); // no pattern match
        const QString registerLocation = clinic.registerLocation();
        // `Title_List_Fill` with 1 lists large titles and with 2 lists small titles; each list
        // holds only the one title saved.
        QCOMPARE(Title_List_Fill(clinic.workstation().db(), clinic.asker(), registerLocation, 1), QStringList{large});
        QCOMPARE(Title_List_Fill(clinic.workstation().db(), clinic.asker(), registerLocation, 2), QStringList{small});
    }

    // `box` is the chart-number text before the press and `after` is the text after it. A digit is
    // added to the trimmed text; a digit past fifteen characters is dropped but still reports
    // `Edited`. Back on an empty box only moves focus, and a blank key does nothing.
    void keypad_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<ChartNoKeypad::Action>("action");
        QTest::addColumn<QString>("after");
        using A = ChartNoKeypad::Action;
        QTest::newRow("digit") << " 12 "
                               << "3" << A::Edited << "123";
        QTest::newRow("sixteenth digit") << "123456789012345"
                                         << "6" << A::Edited << "123456789012345";
        QTest::newRow("back") << "123"
                              << "<--" << A::Edited << "12";
        QTest::newRow("back on empty") << ""
                                       << "<--" << A::FocusOnly << "";
        QTest::newRow("clear") << "123"
                               << "Clear" << A::Edited << "";
        QTest::newRow("search") << "1"
                                << "?" << A::Search << "1";
        QTest::newRow("enter") << "1"
                               << "Enter" << A::LookUp << "1";
        QTest::newRow("blank cell") << "1"
                                    << "" << A::Nothing << "1";
    }
    void keypad()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        QFETCH(ChartNoKeypad::Action, action);
        QFETCH(QString, after);
        // `press` changes `box` in place through its reference and returns what the window must do
        // next.
        QCOMPARE(ChartNoKeypad::press(key, box), action);
        QCOMPARE(box, after);
    }

    // The chart number becomes a file name. Separators, "..", a trailing point and more than
    // fifteen characters are refused, while an apostrophe and a percent sign are accepted.
    void patientPhotoPath_data()
    {
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "1234" << true;
        QTest::newRow("apostrophe and percent") << "R'1%" << true;
        QTest::newRow("parent folder") << "../1234" << false;
        QTest::newRow("separator") << "a/b" << false;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("trailing point") << "12." << false;
        QTest::newRow("too long") << "1234567890123456" << false;
    }
    void patientPhotoPath()
    {
        QFETCH(QString, chartNo);
        QFETCH(bool, accepted);
        test::TempFolder folder;
        QString problem;
        const QString path = PatientPhoto::path(folder.path(), chartNo, problem);
        // A refusal is signalled by an empty path together with a non-empty problem text, and the
        // test requires the two to agree.
        QCOMPARE(path.isEmpty(), !accepted);
        QCOMPARE(problem.isEmpty(), accepted);
        // An accepted number gives folder plus number plus ".000"; for example, "1234" gives
        // "1234.000".
        if (accepted)
            QCOMPARE(path, QDir(folder.path()).filePath(chartNo + QStringLiteral(".000")));
        // Without a picture folder there is nowhere to write.
        QVERIFY(PatientPhoto::path(QString(), QStringLiteral("1234"), problem).isEmpty());
        QVERIFY(!problem.isEmpty());
    }

    void patientPhotoReplacesTheOldOneWhole()
    {
        test::TempFolder folder;
        // A file with other bytes is placed at 77.000 first, so the write must replace it.
        const QString file = folder.file(QStringLiteral("77.000"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old photo");
        old.close();
        // A solid-colour image lets the check below allow lossy encoding: each channel may differ
        // from the colour by up to five.
        QImage image(200, 100, QImage::Format_RGB888);
        image.fill(QColor(200, 30, 40));
        DbEngine engine;
        PictureHistory history(engine, {}, folder.path(), HistoryIdentity::ofThisProcess());
        // `write` returns an empty string on success and an error text on failure.
        QCOMPARE(PatientPhoto::write(Picture(image), history, QStringLiteral("77")), QString());
        Picture written;
        QCOMPARE(loadPictureFile(file, written), 0);
        QCOMPARE(written.size(), QSize(200, 100));
        const QColor middle = written.image().pixelColor(100, 50);
        QVERIFY2(qAbs(middle.red() - 200) < 6 && qAbs(middle.green() - 30) < 6 && qAbs(middle.blue() - 40) < 6,
                 qPrintable(middle.name()));
        // Hidden files are listed too, so no temporary file may remain next to the photo.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("77.000")});
        // The old photo is kept as a version beside it.
        QCOMPARE(QDir(folder.file(QStringLiteral(".versions"))).entryList(QDir::Files).size(), 1);

        // A folder that cannot be written keeps nothing half-written and says so.
        const QString missing = folder.file(QStringLiteral("missing"));
        // This history points at a folder that was never created.
        PictureHistory nowhere(engine, {}, missing, HistoryIdentity::ofThisProcess());
        QVERIFY(!PatientPhoto::write(Picture(image), nowhere, QStringLiteral("77")).isEmpty());
        QVERIFY(!QFile::exists(QDir(missing).filePath(QStringLiteral("77.000"))));
    }

    void printSlotsAndCells_data()
    {
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<QList<int>>("expected");
        // Slots 1, 2 and 9 hold pictures; 2, 9 and the empty 5 are selected.
        QTest::newRow("all") << false << QList<int>{1, 2, 9};
        QTest::newRow("selected") << true << QList<int>{2, 9};
    }
    void printSlotsAndCells()
    {
        QFETCH(bool, selectedOnly);
        QFETCH(QList<int>, expected);
        CaptureState state;
        test::MemorySlots memory(state);
        memory.fill(1, Qt::red);
        memory.fill(2, Qt::green);
        memory.fill(9, Qt::blue);
        // Slot 5 is marked selected although it holds no picture, so choosing `Selected` must
        // still skip empty slots.
        for (int slot : {2, 5, 9})
            state.Pic_Sel[slot] = kTrue;
        const auto choice = selectedOnly ? CapturePrintSheet::Choice::Selected : CapturePrintSheet::Choice::All;
        QCOMPARE(CapturePrintSheet::chosenSlots(state, memory, choice), expected);

        QList<Picture> pictures;
        // Six pictures alternate red and green: odd positions take slot 1's red and even positions
        // take slot 2's green.
        for (int slot = 1; slot <= 6; ++slot)
            pictures << memory.slotPicture(slot % 2 ? 1 : 2);
        const Sheet sheet = CapturePrintSheet::sheet(pictures);
        // The six pictures fill columns 2 to 5 of row 4 and then columns 2 and 3 of row 6. Cell
        // (6,4) must stay empty.
        const QList<QPair<int, int>> cells{{4, 2}, {4, 3}, {4, 4}, {4, 5}, {6, 2}, {6, 3}};
        for (const auto& [row, col] : cells)
            QVERIFY2(sheet.cell(row, col).picture.holdsPicture(),
                     qPrintable(QStringLiteral("%1,%2").arg(row).arg(col)));
        QVERIFY(!sheet.cell(6, 4).picture.holdsPicture());
        // Cell (4,3) holds the second picture, which is green, so pictures fill a row left to
        // right in list order.
        QCOMPARE(sheet.cell(4, 3).picture.image().pixelColor(1, 1), QColor(Qt::green));
    }
};

QTEST_MAIN(MemoPhotoPrintRulesTest)
#include "MemoPhotoPrintRulesTest.moc"
