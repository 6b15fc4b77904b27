/*
 * Tests the chart-number picker window frmChtNoSer against a SQLite clinic fixture: keypad entry,
 * listing a patient's visit dates and pictures, handing a visit's pictures into the capture slots,
 * and deleting pictures and whole visits. Each test builds a fresh ClinicFixture, seeds it with
 * fillClinic where it needs data, wraps the workstation's capture state in test::MemorySlots and
 * then drives the picker through its widgets or its public methods. Every confirmation goes to the
 * fixture's scripted asker: answers queued beforehand decide it, and the questions it records are
 * checked afterwards. Database effects are read back with SQL through the register table.
 */
#include "platform/picture/PictureFile.h"
#include "viewer/frmChtNoSer.h"
#include "records/frmPersonSearch.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

// Each private slot is one QtTest case; the static helpers are not run as tests because they are
// declared outside the slots section.
class VisitPickerWindowTest : public QObject {
    Q_OBJECT

    // Two visits of patient 1234567 with files in the picture folder; a person row for the name.
    static void fillClinic(ClinicFixture& clinic)
    {
        // Rows go into the register table's capture table, which the picker reads to build its
        // date and picture lists.
        OtherProgram& reg = clinic.registerTable();
        // Three pictures: numbers 1 and 2 on 20240102 and number 1 on 20231231. The picture name
        // is the date followed by the number, so {"20240102", 1} gives "202401021", the memo
        // "memo202401021" and the tt1 "t202401021".
        const QList<QPair<QString, int>> pictures{{"20240102", 1}, {"20240102", 2}, {"20231231", 1}};
        for (const auto& [ymd, number] : pictures) {
            const QString name = ymd + QString::number(number);
            // The key column joins date, chart number and picture number with '^', so the first
            // row's key is "20240102^1234567^1". tt2 is 'b', which later shows up after the comma
            // in each date row.
            QVERIFY(reg.exec("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                             "values (?, '1234567', ?, ?, ?, ?, 0, 0, 9, ?, 'b', ' ')",
                             {ymd + "^1234567^" + QString::number(number), ymd, number, name, "memo" + name, "t" + name}));
            QImage image(40, 30, QImage::Format_RGB888);
            image.fill(Qt::green);
            // The file name is the chart number, a dot and the picture name, for example
            // "1234567.202401021"; the checked return of 0 means the JPEG was written.
            QCOMPARE(savePictureJpeg(Picture(image), clinic.pictureFolder() + "/1234567." + name, 2), 0);
        }
        // Without this person row the patient panel would have no name to show after Enter.
        QVERIFY(clinic.personTable().exec("insert into person (code, nm) values ('1234567', '김환자')"));
    }

    // Reads the text of column 0 in every row; a row with no item reads as an empty string, so the
    // list length always equals the grid's row count.
    static QStringList dateRows(frmChtNoSer& picker)
    {
        QStringList rows;
        for (int row = 0; row < picker.dateGrid()->rowCount(); ++row)
            rows << (picker.dateGrid()->item(row, 0) ? picker.dateGrid()->item(row, 0)->text() : QString());
        return rows;
    }

private Q_SLOTS:
    // Drives the whole flow through the keypad and the OK button, then checks every capture field
    // the load fills for slots 1 and 2.
    void keypadListsDatesAndPicturesAndEditLoadFillsSlots()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        fillClinic(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        // Four red pictures fill the slots first, so the test can see the load clear them and can
        // trigger the question about slot 4.
        captureSlots.fill(4, Qt::red);
        // Call_Mode is set to 9 so the test can check that Enter and OK leave it unchanged.
        ws.program.Call_Mode = 9;
        frmChtNoSer picker(ws, captureSlots);
        picker.show();

        // After "1" to "6" and "9", the "<--" key removes the 9 and "7" completes "1234567".
        for (const char* key : {"1", "2", "3", "4", "5", "6", "9", "<--", "7"})
            QTest::mouseClick(picker.key(key), Qt::LeftButton);
        QCOMPARE(picker.chartNo(), QStringLiteral("1234567"));
        QTest::mouseClick(picker.key("Enter"), Qt::LeftButton);
        QCOMPARE(ws.program.Call_Mode, qint16(9));
        QCOMPARE(picker.patientPanel()->text(), QStringLiteral(" 챠트번호 선택 -> 김환자"));
        // Row 0 is the all-dates entry. Each later row shows the date with dashes, then tt1 and
        // tt2 joined by a comma, with the newer visit first.
        QCOMPARE(dateRows(picker), (QStringList{"[전체]", "2024-01-02 : t202401021,b", "2023-12-31 : t202312311,b"}));

        // Choosing a date row refills the picture list with that visit's files; row 1 is 20240102,
        // which has two pictures.
        picker.dateGrid()->setCurrentCell(1, 0);
        QCOMPARE(picker.pictureList()->count(), 2);
        QCOMPARE(picker.pictureList()->item(1)->text(), QStringLiteral("1234567.202401022"));
        // A click on the first item's centre selects it, and selecting it loads the preview, which
        // the pixmap check then confirms.
        QTest::mouseClick(picker.pictureList()->viewport(), Qt::LeftButton, {},
                          picker.pictureList()->visualItemRect(picker.pictureList()->item(0)).center());
        QVERIFY(!picker.preview()->pixmap().isNull());
        // Row 0, the all-dates entry, lists every picture of the patient: three.
        picker.dateGrid()->setCurrentCell(0, 0);
        QCOMPARE(picker.pictureList()->count(), 3);

        picker.dateGrid()->setCurrentCell(1, 0);
        // One answer is queued because exactly one question is expected, about slot 4's red
        // picture, which has no picture name.
        clinic.asker().queueAnswer(AskAnswer::Yes); // slot 4's picture was never filed
        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QVERIFY(!picker.isVisible());
        QCOMPARE(ws.program.Sel_ChtNo, QStringLiteral("1234567"));
        QCOMPARE(ws.program.Sel_Ymd, QStringLiteral("20240102"));
        QCOMPARE(ws.capture.Cur_ChtNo, QStringLiteral("1234567"));
        QCOMPARE(ws.capture.Cur_Name, QStringLiteral("김환자"));
        // The slots are cleared once before the visit's two pictures go into slots 1 and 2, so
        // slot 4 ends up empty.
        QCOMPARE(captureSlots.clearCount(), 1);
        QVERIFY(!captureSlots.slotPicture(4).holdsPicture());
        QVERIFY(captureSlots.slotPicture(1).holdsPicture());
        QVERIFY(captureSlots.slotPicture(2).holdsPicture());
        // The capture arrays are indexed by slot number starting at 1: slot 2 holds picture number
        // 2, named "202401022".
        QCOMPARE(ws.capture.Pic_No[2], qint16(2));
        QCOMPARE(ws.capture.Pic_Nm[2], QStringLiteral("202401022"));
        QCOMPARE(ws.capture.Pic_Mm[1], QStringLiteral("memo202401021"));
        QCOMPARE(ws.capture.Pic_Sub[1], QStringLiteral("t202401021"));
        QCOMPARE(ws.capture.Pic_Title[1], QStringLiteral("b"));
        QCOMPARE(ws.capture.Pic_Ymd[1], QStringLiteral("20240102"));
        // Pic_In marks a slot that the load filled.
        QCOMPARE(ws.capture.Pic_In[2], kTrue);
        QCOMPARE(clinic.asker().questions().size(), 1);
        // The question about discarding unfiled pictures defaults to No, so an accidental confirm
        // keeps the slots.
        QCOMPARE(clinic.asker().questions().first().defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
    }

    void handOverKeepsUnfiledPictures_data()
    {
        QTest::addColumn<int>("dateRow");
        QTest::addColumn<bool>("filedInSlot");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("loaded");
        // Slot 4 holds a red picture with no name, so the picker asks. No keeps every slot as it
        // was, and Yes clears the slots and loads the visit.
        QTest::newRow("unfiled picture, user declines") << 1 << false << int(AskAnswer::No) << true << false;
        QTest::newRow("unfiled picture, user agrees") << 1 << false << int(AskAnswer::Yes) << true << true;
        // With a picture name in slot 4, every slot counts as filed, so the load goes ahead
        // without a question.
        QTest::newRow("only register pictures: nothing asked") << 1 << true << int(AskAnswer::No) << false << true;
        // Row 0 is the all-dates entry: OK loads nothing and asks nothing, although a Yes is
        // queued.
        QTest::newRow("all dates load nothing") << 0 << false << int(AskAnswer::Yes) << false << false;
    }
    void handOverKeepsUnfiledPictures()
    {
        QFETCH(int, dateRow);
        QFETCH(bool, filedInSlot);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, loaded);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        fillClinic(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(4, Qt::red);
        if (filedInSlot)
            ws.capture.Pic_Nm[4] = QStringLiteral("202401013");
        ws.program.Call_Mode = 9;
        frmChtNoSer picker(ws, captureSlots);
        picker.show();
        picker.chartNoBox()->setText("1234567");
        // listDates fills the date grid straight from the chart number box, without pressing the
        // keypad's Enter.
        picker.listDates();
        picker.dateGrid()->setCurrentCell(dateRow, 0);
        // The answer is queued in every row; where no question comes, it is simply never used.
        clinic.asker().queueAnswer(AskAnswer(answer));

        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);

        // The picker hides after OK in every row, whether or not it loaded anything.
        QVERIFY(!picker.isVisible());
        QCOMPARE(clinic.asker().questions().size(), asked ? 1 : 0);
        QCOMPARE(captureSlots.clearCount(), loaded ? 1 : 0);
        // A load clears slot 4 and puts the visit's first picture into slot 1; when nothing is
        // loaded, both keep their earlier state.
        QCOMPARE(captureSlots.slotPicture(4).holdsPicture(), !loaded);
        QCOMPARE(captureSlots.slotPicture(1).holdsPicture(), loaded);
    }

    void questionKeyPicksThePatientFromTheIndex()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        fillClinic(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        ws.program.Call_Mode = 9;
        frmChtNoSer picker(ws, captureSlots);
        picker.show();
        bool searched = false;
        // The "?" key opens the person search, and the click returns only after that search
        // closes. The zero-delay timer therefore fires while the search window is up: it finds
        // that window, searches by chart number and picks the first hit.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* search = qobject_cast<frmPersonSearch*>(window); search && search->isVisible()) {
                    search->chartNoBox()->setText("1234567");
                    search->chartNoSearch();
                    search->pick(0);
                    searched = true;
                }
            }
        });
        QTest::mouseClick(picker.key("?"), Qt::LeftButton);
        // Picking a person writes the chart number back, keeps the picker open and lists dates:
        // the all-dates row plus the two visits.
        QVERIFY(searched);
        QVERIFY(picker.isVisible());
        QCOMPARE(ws.program.Call_Mode, qint16(9));
        QCOMPARE(picker.chartNo(), QStringLiteral("1234567"));
        QCOMPARE(picker.dateGrid()->rowCount(), 3);
    }

    void keypadIgnoresASixteenthDigit()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        frmChtNoSer picker(clinic.workstation(), captureSlots);
        // The clicks enter the digits 0 to 9 and then 0 to 5, sixteen in all; the check is that
        // the chart number then holds thirteen characters.
        for (int i = 0; i < 16; ++i)
            QTest::mouseClick(picker.key(QString::number(i % 10)), Qt::LeftButton);
        QCOMPARE(picker.chartNo().size(), 13);
        // "Clear" empties the chart number.
        QTest::mouseClick(picker.key("Clear"), Qt::LeftButton);
        QVERIFY(picker.chartNo().isEmpty());
        // Pressing "/" with an empty chart number leaves it empty.
        QTest::mouseClick(picker.key("/"), Qt::LeftButton);
        QVERIFY(picker.chartNo().isEmpty());
    }

    void deletesAskWithNoPreselectedAndRecycleTheFiles()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        fillClinic(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        frmChtNoSer picker(ws, captureSlots);
        picker.chartNoBox()->setText("1234567");
        picker.listDates();
        picker.dateGrid()->setCurrentCell(1, 0);
        // Nothing selected: nothing to delete, nothing asked.
        picker.pictureList()->setCurrentRow(0);
        // A current row alone is not enough: deletePicture acts only on selected items, so after
        // the selection is cleared it asks nothing and removes nothing.
        picker.pictureList()->clearSelection();
        picker.deletePicture();
        QVERIFY(clinic.asker().questions().isEmpty());
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 3);

        // Selecting the second item of the 20240102 visit, "1234567.202401022", makes it the one
        // to delete.
        picker.pictureList()->item(1)->setSelected(true);
        clinic.asker().queueAnswer(AskAnswer::No);
        picker.deletePicture();
        // The confirmation names the chart number, the visit date and the item to be removed.
        QCOMPARE(clinic.asker().questions().last().text,
                 QStringLiteral("챠트번호 '1234567'의 화상자료 일자가 '20240102'인 것 중에 '1234567.202401022'을(를) 삭제합니다."));
        QCOMPARE(clinic.asker().questions().last().defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
        // Answering No leaves all three capture rows, and the item stays selected for the next
        // call.
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 3);

        clinic.asker().queueAnswer(AskAnswer::Yes);
        picker.deletePicture();
        // Answering Yes removes exactly that picture's row.
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 2);

        // The date row is chosen again so that deleteVisit acts on the 20240102 visit, which now
        // has one picture left.
        picker.dateGrid()->setCurrentCell(1, 0);
        clinic.asker().queueAnswer(AskAnswer::Yes);
        picker.deleteVisit();
        QCOMPARE(clinic.asker().questions().last().title, QStringLiteral("화상자료 삭제"));
        // The deleted visit's date row goes away, leaving the all-dates row and 20231231.
        QCOMPARE(dateRows(picker), (QStringList{"[전체]", "2023-12-31 : t202312311,b"}));
        // The visit's files went to the recycle area, their bytes kept as versions.
        QVERIFY(!QFile::exists(clinic.pictureFolder() + "/1234567.202401021"));
        // The recycle area holds both files: 202401022 from the single delete and 202401021 from
        // the visit delete.
        const QStringList recycled = QDir(clinic.pictureFolder() + "/.recycle").entryList(QDir::Files);
        QCOMPARE(recycled.size(), 2);
        // A recycled file keeps its original name after a '-'.
        QVERIFY(recycled.last().endsWith(QStringLiteral("-1234567.202401021")));
        // Each removed picture writes one audit row with the action 'delete'.
        QCOMPARE(clinic.registerTable().value("select count(*) from picture_audit where action = 'delete'").toInt(), 2);
    }

    void historyButtonOpensTheChosenPicturesHistory()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        fillClinic(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        frmChtNoSer picker(ws, captureSlots);
        // The history button stays disabled until a callback is set, because without one it has
        // nothing to open.
        QVERIFY(!picker.historyButton()->isEnabled());
        QStringList opened;
        picker.setShowPictureHistory([&opened](const QString& chartNo, const QString& path) {
            opened << chartNo << path;
        });
        QVERIFY(picker.historyButton()->isEnabled());
        picker.chartNoBox()->setText("1234567");
        picker.listDates();
        picker.dateGrid()->setCurrentCell(1, 0);
        picker.pictureList()->item(1)->setSelected(true);
        QTest::mouseClick(picker.historyButton(), Qt::LeftButton);
        // With a picture selected, the callback gets the chart number and the full path of that
        // picture's file in the picture folder.
        QCOMPARE(opened, (QStringList{"1234567", QDir(clinic.pictureFolder()).filePath("1234567.202401022")}));

        // No picture chosen: the patient's history, where deleted pictures wait.
        opened.clear();
        // With nothing selected, the callback gets the chart number and an empty path.
        picker.pictureList()->clearSelection();
        QTest::mouseClick(picker.historyButton(), Qt::LeftButton);
        QCOMPARE(opened, (QStringList{"1234567", QString()}));
    }

    // Rows another program filed name their files by other rules; each goes by its own row,
    // and a delete that finds nothing says so.
    void oneDeleteRemovesItsRowWhateverItsFileIsNamed_data()
    {
        // tn3 is the row's kind as stored, picnm its stored name, and item the text the picture
        // list is expected to show for it.
        QTest::addColumn<int>("tn3");
        QTest::addColumn<QString>("picnm");
        QTest::addColumn<QString>("item");
        QTest::newRow("scanned") << 0 << "B0001" << "B0001.bmp";
        QTest::newRow("other origin") << 3 << "P12" << "P12.jpg";
        QTest::newRow("numbered") << 8 << "X" << "X.002";
        // In the one row of kind 9, the item text is built as chart number, a dot and picnm, as
        // fillClinic's files are named.
        QTest::newRow("filed here") << 9 << "202001052" << "1234567.202001052";
    }
    void oneDeleteRemovesItsRowWhateverItsFileIsNamed()
    {
        QFETCH(int, tn3);
        QFETCH(QString, picnm);
        QFETCH(QString, item);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        OtherProgram& reg = clinic.registerTable();
        // Two rows share the visit 20200105: picture 1 is an ordinary kind-9 row, and picture 2
        // takes the kind and name from the data row.
        for (const auto& [number, name, kind] :
             QList<std::tuple<int, QString, int>>{{1, QStringLiteral("202001051"), 9}, {2, picnm, tn3}}) {
            QVERIFY(reg.exec("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, "
                             "tt3) values (?, '1234567', '20200105', ?, ?, ' ', 0, 0, ?, ' ', ' ', ' ')",
                             {"20200105^1234567^" + QString::number(number), number, name, kind}));
        }
        test::MemorySlots captureSlots(clinic.workstation().capture);
        frmChtNoSer picker(clinic.workstation(), captureSlots);
        picker.chartNoBox()->setText("1234567");
        picker.listDates();
        picker.dateGrid()->setCurrentCell(1, 0);
        QCOMPARE(picker.pictureList()->count(), 2);
        // The list shows the second row under the item text this data row expects.
        QCOMPARE(picker.pictureList()->item(1)->text(), item);
        picker.pictureList()->item(1)->setSelected(true);

        // Another workstation changed the row meanwhile: nothing goes, and the user hears so.
        QVERIFY(reg.exec("update capture set \"key\" = 'moved' where picno = 2"));
        // The row's key no longer matches what the list holds, so the confirmed delete finds no
        // row to remove.
        clinic.asker().queueAnswer(AskAnswer::Yes);
        picker.deletePicture();
        // Two questions are recorded: the confirmation and the report that nothing was deleted,
        // which names the item.
        QCOMPARE(clinic.asker().questions().size(), 2);
        QCOMPARE(clinic.asker().questions().last().title, QStringLiteral("화상자료 삭제"));
        QVERIFY2(clinic.asker().questions().last().text.startsWith("'" + item + "'을(를) 삭제하지 못했습니다."),
                 qPrintable(clinic.asker().questions().last().text));
        // Both rows are still there after the failed delete.
        QCOMPARE(reg.value("select count(*) from capture").toInt(), 2);

        // With its original key back, the row can be found again.
        QVERIFY(reg.exec("update capture set \"key\" = '20200105^1234567^2' where picno = 2"));
        // Choosing the date again refreshes the list, which also clears the selection, so the item
        // is selected once more.
        picker.dateGrid()->setCurrentCell(1, 0);
        picker.pictureList()->item(1)->setSelected(true);
        // Clearing the asker makes the count below cover only this delete.
        clinic.asker().clear();
        clinic.asker().queueAnswer(AskAnswer::Yes);
        picker.deletePicture();
        QCOMPARE(clinic.asker().questions().size(), 1); // the question only: it was deleted
        QCOMPARE(reg.value("select count(*) from capture").toInt(), 1);
        // Only picture 1 is left, whatever file name picture 2 was listed under.
        QCOMPARE(reg.value("select picno from capture").toInt(), 1);
        picker.dateGrid()->setCurrentCell(1, 0);
        // Re-listing the visit shows the single remaining picture.
        QCOMPARE(picker.pictureList()->count(), 1);
    }
};

QTEST_MAIN(VisitPickerWindowTest)
#include "VisitPickerWindowTest.moc"
