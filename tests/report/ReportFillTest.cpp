/*
 * Checks the four report form templates and the filling of a form from the capture state and the
 * picture memory. init resets the capture state, builds a fresh memory over it and sets the
 * patient name and ChtNo. select fills one slot with a solid colour and marks it selected with a
 * sub title, a title and a memo. Tests build a template with reportFormTemplate, run
 * fillReportForm with fixed setup texts and a fixed date, and read cells at the positions that
 * reportFormCells gives. Further tests cover memo line splitting, clearing a saved form for reuse,
 * and the title file.
 */
#include "report/ReportFill.h"
#include "platform/sheet/Sheet.h"
#include "report/ReportFiles.h"
#include "report/ReportForms.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"
#include "workstation/ProgramRecords.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace ortivue;
using namespace ortivue::test;

using Cells = QList<QPair<int, int>>;
using MemoCell = QPair<int, int>;

class ReportFillTest : public QObject {
    Q_OBJECT

    CaptureState capture_;
    // Built over capture_ in each init, right after capture_ is reset.
    std::unique_ptr<MemorySlots> memory_;
    // Director, clinic and phone. The doctor cell shows the first after "Dr.", and the footer
    // shows the other two with the date.
    const ReportSetupTexts setup_{QStringLiteral("김민수"), QStringLiteral("오르티뷰 치과"),
                                  QStringLiteral("02-555-0100")};
    // A fixed date, so the footer text can be compared exactly.
    const QDate today_{2026, 12, 13};

    // Fills the slot's memory picture with the colour, sets its selection flag, and gives it a sub
    // title, a title numbered by the slot and the memo. fillReportForm writes "Sub Title : "
    // followed by the sub title and title into the row under the picture.
    void select(int slot, QColor colour, const QString& memo = {})
    {
        memory_->fill(slot, colour);
        capture_.Pic_Sel[slot] = kTrue;
        capture_.Pic_Sub[slot] = QStringLiteral("상악");
        capture_.Pic_Title[slot] = QStringLiteral("그림%1").arg(slot);
        capture_.Pic_Mm[slot] = memo;
    }

private slots:
    void init()
    {
        // capture_ is reset first and memory_ is rebuilt over it, so no slot picked in an earlier
        // test stays selected.
        capture_ = CaptureState();
        memory_ = std::make_unique<MemorySlots>(capture_);
        capture_.Cur_Name = QStringLiteral("홍길동");
        capture_.Cur_ChtNo = QStringLiteral("12345");
    }

    // One row per form index, 0 to 3. The caption cells listed in each row carry the footer's
    // shade, not the title's.
    void templatesHaveTheirSizesShadingAndTexts_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("col4Width");
        QTest::addColumn<double>("pictureHeight");
        QTest::addColumn<double>("memoHeight");
        QTest::addColumn<int>("titleShade");
        QTest::addColumn<int>("footerShade");
        QTest::addColumn<Cells>("shadedCaptions");
        QTest::newRow("Report 1") << 0 << 6 << 35 << 59.12 << 239.25 << 16.08 << 234 << 234 << Cells{{7, 4}};
        QTest::newRow("Report 2") << 1 << 5 << 35 << 38.85 << 186.0 << 17.25 << 224 << 230 << Cells{{7, 2}, {7, 4}};
        QTest::newRow("Report 3") << 2 << 5 << 38 << 38.85 << 174.75 << 12.0 << 224 << 230
                                  << Cells{{7, 2}, {7, 4}, {10, 2}, {10, 4}};
        QTest::newRow("Report 4") << 3 << 5 << 38 << 38.85 << 174.75 << 12.0 << 224 << 230
                                  << Cells{{7, 2}, {7, 4}, {10, 2}, {10, 4}};
    }
    // QTEST compares with the named column of the current row without a QFETCH. rows is fetched
    // because it also locates the footer and its shaded cell.
    void templatesHaveTheirSizesShadingAndTexts()
    {
        QFETCH(int, form);
        const Sheet sheet = reportFormTemplate(form);
        const ReportFormCells& cells = reportFormCells(form);
        QTEST(sheet.maxCols(), "cols");
        QFETCH(int, rows);
        QCOMPARE(sheet.maxRows(), rows);
        QTEST(sheet.colWidth(4), "col4Width");
        // Every picture row has the same height, and the first and last of the kReportMemoRows
        // memo rows share the memo height.
        for (const auto& picture : cells.pictures)
            QTEST(sheet.rowHeight(picture.first), "pictureHeight");
        QTEST(sheet.rowHeight(cells.memoFirstRow), "memoHeight");
        QTEST(sheet.rowHeight(cells.memoFirstRow + kReportMemoRows - 1), "memoHeight");
        // The footer lies on the sheet's last row.
        QCOMPARE(cells.footer.first, rows);
        QTEST(sheet.cell(2, 2).shade, "titleShade");
        QTEST(sheet.cell(rows, 4).shade, "footerShade");
        QFETCH(Cells, shadedCaptions);
        // For form 1 this means grey 230 in cells (7,2) and (7,4), while the title cell has 224.
        for (const auto& [row, col] : shadedCaptions)
            QTEST(sheet.cell(row, col).shade, "footerShade");
        QCOMPARE(sheet.text(cells.title.first, cells.title.second), QStringLiteral("ULTRASONOGRAPH"));
        QCOMPARE(sheet.text(cells.patient.first, cells.patient.second), QStringLiteral("Patient Name :"));
        QCOMPARE(sheet.text(cells.reportHeading.first, cells.reportHeading.second), QStringLiteral("[Report]"));
        QCOMPARE(sheet.cell(cells.title.first, cells.title.second).fontName, QStringLiteral("굴림체"));
    }

    // Single-cell checks that tell the Report 3 template (index 2) and the Report 4 template
    // (index 3) apart.
    void formThreeKeepsItsFourthStudyDate()
    {
        QCOMPARE(reportFormTemplate(2).text(10, 4), QStringLiteral("Study Date :"));
        QCOMPARE(reportFormTemplate(3).rowHeight(12), 15.75);
        QCOMPARE(reportFormTemplate(2).rowHeight(2), 24.75);
    }

    // The rows fix the outcomes. A memo of blanks gives no lines. The blanks in " a\r\nb " reach
    // neither a nor b. CRLF, LF and a lone CR each end a line. Empty lines are kept, including the
    // one after a final break.
    void memoLinesAreCutAtEveryLineBreak_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QStringLiteral("   ") << QStringList();
        QTest::newRow("CRLF") << QStringLiteral(" a\r\nb ") << QStringList{"a", "b"};
        QTest::newRow("LF") << QStringLiteral("a\nb\nc") << QStringList{"a", "b", "c"};
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
        QTest::newRow("ends in a break") << QStringLiteral("a\r\n") << QStringList{"a", ""};
        QTest::newRow("empty line kept") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
    }
    void memoLinesAreCutAtEveryLineBreak()
    {
        QFETCH(QString, memo);
        QTEST(reportMemoLines(memo), "lines");
    }

    // The selected slots fill the picture cells in order, and their memos fill rows one after
    // another from firstMemo. Forms 1 to 3 put two spaces before each memo line, while form 0 adds
    // none.
    void fillPutsEachSelectedSlotInItsCells_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("form");
        QTest::addColumn<Cells>("pictureCells");
        QTest::addColumn<MemoCell>("firstMemo");
        QTest::addColumn<QString>("indent");
        QTest::newRow("one") << QList<int>{3} << 0 << Cells{{6, 4}} << qMakePair(11, 3) << QString();
        QTest::newRow("slots 5 and 12") << QList<int>{5, 12} << 1 << Cells{{6, 2}, {6, 4}} << qMakePair(11, 2)
                                        << QStringLiteral("  ");
        QTest::newRow("three") << QList<int>{1, 2, 20} << 2 << Cells{{6, 2}, {6, 4}, {9, 2}} << qMakePair(14, 2)
                               << QStringLiteral("  ");
        QTest::newRow("four") << QList<int>{2, 4, 6, 8} << 3 << Cells{{6, 2}, {6, 4}, {9, 2}, {9, 4}}
                              << qMakePair(14, 2) << QStringLiteral("  ");
    }
    void fillPutsEachSelectedSlotInItsCells()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, form);
        QFETCH(Cells, pictureCells);
        QFETCH(QString, indent);
        QFETCH(MemoCell, firstMemo);
        const auto [memoRow, memoCol] = firstMemo;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // Slot j gets colours[j], so each picture can be matched to its slot by colour.
        for (int j = 0; j < selected.size(); ++j)
            select(selected.at(j), colours[j], QStringLiteral("메모 %1").arg(selected.at(j)));

        Sheet sheet = reportFormTemplate(form);
        QCOMPARE(fillReportForm(sheet, form, capture_, *memory_, setup_, today_), QString());

        for (int j = 0; j < selected.size(); ++j) {
            const auto [row, col] = pictureCells.at(j);
            const QImage image = sheet.cell(row, col).picture.image();
            QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("picture %1").arg(j + 1)));
            // JPEG at quality factor 20 stays close to the colour.
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            QVERIFY(qAbs(centre.red() - colours[j].red()) < 30 && qAbs(centre.blue() - colours[j].blue()) < 30);
            // The row under each picture holds its caption, which joins the sub title and the
            // title.
            QCOMPARE(sheet.text(row + 1, col), QStringLiteral("Sub Title : 상악 그림%1").arg(selected.at(j)));
            QCOMPARE(sheet.text(memoRow + j, memoCol), indent + QStringLiteral("메모 %1").arg(selected.at(j)));
        }
        // The row after the last memo stays empty, so each one-line memo takes exactly one row.
        QCOMPARE(sheet.text(memoRow + selected.size(), memoCol), QString());
        const ReportFormCells& cells = reportFormCells(form);
        QCOMPARE(sheet.text(cells.patient.first, cells.patient.second),
                 QStringLiteral("Patient Name : 홍길동    ChtNo : 12345"));
        QCOMPARE(sheet.text(cells.reportBy.first, cells.reportBy.second), QStringLiteral("Report By : Dr. 김민수"));
        QCOMPARE(sheet.text(cells.footer.first, cells.footer.second),
                 QStringLiteral("오르티뷰 치과   Tel : 02-555-0100   Date : 2026-12-13"));
    }

    // With slots 2 and 7 selected, form 0 shows slot 2's caption at (7,4), and no data reaches
    // past column 4.
    void fillTakesOnlyTheFormsNumberOfSlots()
    {
        select(2, Qt::red);
        select(7, Qt::green);
        Sheet sheet = reportFormTemplate(0);
        QCOMPARE(fillReportForm(sheet, 0, capture_, *memory_, setup_, today_), QString());
        QCOMPARE(sheet.text(7, 4), QStringLiteral("Sub Title : 상악 그림2"));
        QCOMPARE(sheet.dataColCount(), 4);
    }

    // The first slot's memo of 30 long lines fills rows 11 to 33 of form 1, which is 23 lines,
    // each kept whole. Row 34 stays empty, and the second slot's memo finds no rows left, so it
    // appears nowhere in column 2.
    void memoKeepsAtMostTwentyThreeLines()
    {
        QStringList thirty;
        for (int i = 1; i <= 30; ++i)
            thirty << QStringLiteral("줄 %1 ").arg(i) + QString(200, QLatin1Char('x'));
        select(1, Qt::red, thirty.join(QLatin1Char('\n')));
        select(2, Qt::green, QStringLiteral("두 번째 그림의 메모"));
        Sheet sheet = reportFormTemplate(1);
        fillReportForm(sheet, 1, capture_, *memory_, setup_, today_);
        QCOMPARE(sheet.text(11, 2), QStringLiteral("  ") + thirty.first());
        QCOMPARE(sheet.text(33, 2), QStringLiteral("  ") + thirty.at(22));
        QCOMPARE(sheet.text(34, 2), QString());
        for (int row = 1; row <= sheet.maxRows(); ++row)
            QVERIFY(!sheet.text(row, 2).contains(QStringLiteral("두 번째")));
    }

    // With an empty director, the doctor cell keeps its prefix with nothing after it.
    void emptyDirectorLeavesTheDoctorBlank()
    {
        select(1, Qt::red);
        Sheet sheet = reportFormTemplate(0);
        fillReportForm(sheet, 0, capture_, *memory_, {QString(), QStringLiteral("C"), QStringLiteral("T")}, today_);
        QCOMPARE(sheet.text(9, 4), QStringLiteral("Report By : Dr. "));
    }

    // The fill goes slot by slot. Slot 1 is filled; slot 4 has no picture, so the fill returns an
    // error naming slot 4 and stops. Slot 4's caption and slot 9's cell stay as in the template.
    void aSlotWithoutPictureStopsTheFillKeepingWhatWasFilled()
    {
        select(1, Qt::red, QStringLiteral("첫 메모"));
        select(4, Qt::green, QStringLiteral("둘째 메모"));
        // Replaces the picture that select just stored with an empty one.
        memory_->setSlotPicture(4, Picture());
        select(9, Qt::blue);
        Sheet sheet = reportFormTemplate(2);
        const QString error = fillReportForm(sheet, 2, capture_, *memory_, setup_, today_);
        QVERIFY(error.contains(QLatin1String("4")));
        QVERIFY(sheet.cell(6, 2).picture.holdsPicture());
        QCOMPARE(sheet.text(7, 2), QStringLiteral("Sub Title : 상악 그림1"));
        QVERIFY(!sheet.cell(6, 4).picture.holdsPicture());
        QVERIFY(!sheet.cell(9, 2).picture.holdsPicture());
        QCOMPARE(sheet.text(7, 4), QStringLiteral("Study Date :"));
        QCOMPARE(sheet.text(14, 2), QString()); // memo rows are written only at the end
    }

    // clearFilledCells removes filled pictures and memos and puts the patient cell back to its
    // bare caption. Layout edits, such as a changed row height and an edited template cell,
    // survive.
    void savedFormActsAsLayoutWithoutEarlierData()
    {
        select(1, Qt::red, QStringLiteral("지난 환자"));
        Sheet saved = reportFormTemplate(0);
        saved.setRowHeight(3, 20);
        saved.cellAt(9, 2).text = QStringLiteral("[소견]");
        fillReportForm(saved, 0, capture_, *memory_, setup_, today_);
        ReportFiles::clearFilledCells(saved, 0);
        QCOMPARE(saved.rowHeight(3), 20.0);
        QCOMPARE(saved.text(9, 2), QStringLiteral("[소견]"));
        QCOMPARE(saved.text(4, 2), QStringLiteral("Patient Name :"));
        QCOMPARE(saved.text(11, 3), QString());
        QVERIFY(!saved.cell(6, 4).picture.holdsPicture());
    }

    // The title file holds the title in UTF-8 followed by one CRLF. readTitle gives an empty
    // string when there is no file and drops the line end. writeTitle returns an error text when
    // the folder does not exist.
    void titleFileIsOneCrlfLine()
    {
        TempFolder folder;
        QCOMPARE(ReportFiles::readTitle(folder.path()), QString());
        QCOMPARE(ReportFiles::writeTitle(folder.path(), QStringLiteral("구강 소견서")), QString());
        QFile file(ReportFiles::titlePath(folder.path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QStringLiteral("구강 소견서\r\n").toUtf8());
        QCOMPARE(ReportFiles::readTitle(folder.path()), QStringLiteral("구강 소견서"));
        QVERIFY(!ReportFiles::writeTitle(folder.file(QStringLiteral("missing")), QStringLiteral("x")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ReportFillTest)
#include "ReportFillTest.moc"
