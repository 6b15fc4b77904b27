/*
 * Exercises the save dialog frmCaptureInset on a SQLite fixture with in-memory slots. It checks
 * the fixed layout and what the dialog reads on opening: the hand-off chart file, the saved
 * waiting-list filter, the category rows and the year's waiting-list database. It also covers the
 * Enter lookup, filing through the OK and file-and-clear buttons, the name-index search window,
 * and a filing that fails. The dialog reads the workstation's data files and register when it is
 * built and shown, so each test writes them first and constructs the dialog only afterwards.
 * Outcomes are read back through lastFiling, the slots' clear count and the asker's questions.
 */
#include "capture/frmCaptureInset.h"
#include "records/frmPersonSearch.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

class SaveDialogTest : public QObject {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& content)
    {
        // mkpath creates the nested ini folder so the open that follows can succeed.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private Q_SLOTS:
    void controlsSitWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        // Each row gives a control's object name, its geometry in the fixed 380x517 dialog, and
        // its caption. An empty caption is only compared when the control is a button or a label.
        QTest::newRow("chart number") << "MaskEdBox1" << QRect(106, 6, 197, 25) << "";
        QTest::newRow("name") << "Text1" << QRect(106, 36, 197, 23) << "";
        QTest::newRow("date") << "SSDateCombo1" << QRect(106, 118, 197, 25) << "";
        QTest::newRow("name index") << "SSCommand1" << QRect(308, 22, 66, 103) << "이름 색인";
        QTest::newRow("ok") << "SSCommand2" << QRect(6, 156, 124, 41) << "확 인";
        QTest::newRow("file and clear") << "SSCommand4" << QRect(132, 156, 126, 41) << "저장후 클리어";
        QTest::newRow("cancel") << "SSCommand3" << QRect(260, 156, 114, 41) << "취 소";
        QTest::newRow("waiting heading") << "SSPanel2" << QRect(4, 206, 371, 27) << "대기자 List";
        QTest::newRow("waiting grid") << "DeGiSpread" << QRect(6, 276, 367, 234) << "";
    }
    void controlsSitWhereTheyBelong()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        frmCaptureInset dialog(clinic.workstation(), captureSlots);
        QCOMPARE(dialog.size(), QSize(380, 517));
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), caption);
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), caption);
    }

    void openingProposesTheHandOffPatientAndReadsTheWaitingList()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        // The hand-off file has two lines, a chart number and a name. They are proposed in the
        // first two fields.
        writeFile(ws.dataFile("Capture_chtno.txt"), QString("555\n박제안\n").toUtf8());
        // This is the saved filter choice. Cancelling below with the third filter at index 1
        // rewrites the file as 1.
        writeFile(ws.dataFile("ini/capture_degi.ini"), "5\n");
        // The '+' row supplies Combo1's first entry, and the '-' row, whose code is that entry,
        // supplies Combo2's first entry.
        QVERIFY(clinic.registerTable().exec("insert into capture (\"key\", code, ymd, tn1) values ('+교정', ' ', '20240101', 1)"));
        QVERIFY(clinic.registerTable().exec("insert into capture (\"key\", code, ymd, tn1) values ('-치주', '교정', '20240101', 2)"));
        // The waiting list lives in a per-year database; its path ends in 2024.db, as checked
        // further down.
        const QString list = clinic.createWaitingList(clinic.listStem(), 2024);
        OtherProgram waiting(list);
        QVERIFY(waiting.exec("insert into list (ymd, sw1, gb5, gb2, gb4, Tme, nw, Nm, Id, Code) "
                             "values ('20240315', 9, 1, 55, 0, '09:00', -1, '새환자', '8001011234567', 'N1')"));
        // Only the first waiting row, with sw1 9 and nw -1, is listed, and its name gets a prefix.
        // The title counts one person and the second row does not show.
        QVERIFY(waiting.exec("insert into list (ymd, sw1, gb5, gb2, gb4, Tme, nw, Nm, Id, Code) "
                             "values ('20240315', 1, 1, 55, 0, '09:30', 0, '접수만', '8001011234567', 'N2')"));
        // Cur_Ymd sets the date the dialog opens on and the waiting-list year it reads.
        ws.capture.Cur_Ymd = "20240315";
        test::MemorySlots captureSlots(ws.capture);
        frmCaptureInset dialog(ws, captureSlots);
        dialog.show();
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("555"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("박제안"));
        QCOMPARE(dialog.Combo1->itemText(0), QStringLiteral("교정"));
        QCOMPARE(dialog.Combo2->itemText(0), QStringLiteral("치주"));
        QCOMPARE(dialog.SSDateCombo1->date(), QDate(2024, 3, 15));
        QCOMPARE(dialog.DeGiComBo[2]->currentText(), QStringLiteral("09.진료완료"));
        QCOMPARE(dialog.DeGiComBo[0]->count(), 27);
        QCOMPARE(dialog.DeGiComBo[1]->count(), 11);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("대기자 : 1 명"));
        QCOMPARE(dialog.DeGiSpread->item(0, 0)->text(), QStringLiteral("(신)새환자"));
        // Legible as laid out: every filter entry whole, every column in sight.
        for (QComboBox* filter : dialog.DeGiComBo)
            for (int i = 0; i < filter->count(); ++i)
                QVERIFY2(filter->fontMetrics().horizontalAdvance(filter->itemText(i)) <= filter->width() - 16,
                         qPrintable(filter->itemText(i)));
        QTableWidget* grid = dialog.DeGiSpread;
        // The chart-number column ends inside the viewport, so it can be read without scrolling.
        QVERIFY(grid->columnViewportPosition(6) + grid->columnWidth(6) <= grid->viewport()->width()); // 챠트번호
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Time"));
        QCOMPARE(grid->horizontalHeaderItem(6)->text(), QStringLiteral("챠트번호"));
        // Every heading and every value whole in its column.
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString heading = grid->horizontalHeaderItem(column)->text();
            QVERIFY2(grid->horizontalHeader()->fontMetrics().horizontalAdvance(heading) < grid->columnWidth(column),
                     qPrintable(heading));
            const QString value = grid->item(0, column)->text();
            QVERIFY2(grid->fontMetrics().horizontalAdvance(value) < grid->columnWidth(column), qPrintable(value));
        }
        // The database the row was read from, as it is on disk.
        QVERIFY2(grid->item(0, 7)->text().endsWith(QLatin1String("2024.db")), qPrintable(grid->item(0, 7)->text()));
        QVERIFY(QFileInfo::exists(grid->item(0, 7)->text()));

        // Picking a waiting row copies its code and its displayed name, prefix included, into the
        // fields.
        dialog.pickWaiting(0);
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("N1"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("(신)새환자"));

        // Another year without a waiting-list database: the message, and the list is emptied.
        dialog.SSDateCombo1->setDate(QDate(2023, 3, 15));
        // The dialog has no database for the new year. It asks one question and leaves the grid's
        // first cell empty.
        dialog.DegiListSearch();
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(dialog.DeGiSpread->item(0, 0)->text().isEmpty());

        dialog.DeGiComBo[2]->setCurrentIndex(1);
        // Cancel stores the third filter's current index in the ini file.
        QTest::mouseClick(dialog.SSCommand3, Qt::LeftButton);
        QFile ini(ws.dataFile("ini/capture_degi.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll().trimmed(), QByteArray("1"));
    }

    void enterLooksTheChartNumberUpAndFilingClearsAndCloses()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        // The '' in the literal stores the code O'B% with its quote.
        QVERIFY(clinic.personTable().exec("insert into person (code, nm) values ('O''B%', '기존환자')"));
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::blue);
        frmCaptureInset dialog(ws, captureSlots);
        dialog.show();

        // Nothing typed: nothing is filed, the dialog stays and says what is missing.
        for (QPushButton* file : {dialog.SSCommand2, dialog.SSCommand4}) {
            clinic.asker().clear();
            QTest::mouseClick(file, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(clinic.asker().questions().size(), 1);
            QVERIFY(clinic.asker().questions()[0].text.contains(QStringLiteral("챠트번호")));
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.MaskEdBox1));
        }
        // Neither attempt cleared the slots or wrote a file.
        QCOMPARE(captureSlots.clearCount(), 0);
        QVERIFY(QDir(clinic.pictureFolder()).entryList(QDir::Files).isEmpty());

        dialog.MaskEdBox1->setText("O'B%");
        // Enter looks the typed number up in the person table and fills in the stored name.
        QTest::keyClick(dialog.MaskEdBox1, Qt::Key_Return);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("기존환자"));
        dialog.SSDateCombo1->setDate(QDate(2024, 3, 15));
        dialog.Combo1->setEditText("대분류");
        // File-and-clear files both slots, clears them once and closes the dialog. Combo1's edit
        // text becomes tt1, and the existing person row is reused rather than duplicated.
        QTest::mouseClick(dialog.SSCommand4, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.lastFiling().everySlotFiled());
        QCOMPARE(captureSlots.clearCount(), 1);
        // The second picture's file is the chart number, a point, the date and the number 2.
        QVERIFY(QFile::exists(clinic.pictureFolder() + "/O'B%.202403152"));
        QCOMPARE(clinic.registerTable().value("select tt1 from capture where \"key\" = ?", {"20240315^O'B%^1"}).toString().trimmed(),
                 QStringLiteral("대분류"));
        QCOMPARE(clinic.personTable().value("select count(*) from person").toInt(), 1);
    }

    void nameIndexFillsChartNumberAndName()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        QVERIFY(clinic.personTable().exec("insert into person (code, nm) values ('4321', '찾은환자')"));
        test::MemorySlots captureSlots(ws.capture);
        frmCaptureInset dialog(ws, captureSlots);
        dialog.show();
        bool searched = false;
        // The click returns only after the search window has done its work, so the search is
        // driven from a zero-delay timer that runs while that window is up.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* search = qobject_cast<frmPersonSearch*>(window); search && search->isVisible()) {
                    search->nameBox()->setText("찾은환자");
                    search->nameSearch();
                    search->pick(0);
                    searched = true;
                }
            }
        });
        QTest::mouseClick(dialog.SSCommand1, Qt::LeftButton);
        QVERIFY(searched);
        // Choosing a person fills both fields and leaves the save dialog open.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("4321"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("찾은환자"));
    }

    void failedSlotKeepsTheDialogOpenAndTheCaptureWindowFull()
    {
        // The fixture points pictures at a missing folder, so the only filled slot fails to file.
        ClinicFixture clinic(Backend::Sqlite, {{40, QStringLiteral("/nonexistent-folder")}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        frmCaptureInset dialog(ws, captureSlots);
        dialog.show();
        clinic.asker().clear();
        dialog.MaskEdBox1->setText("321");
        QTest::mouseClick(dialog.SSCommand4, Qt::LeftButton);
        // A failed slot keeps the dialog open and the slots uncleared, with one message put to the
        // asker.
        QVERIFY(dialog.isVisible());
        QCOMPARE(captureSlots.clearCount(), 0);
        QVERIFY(captureSlots.slotPicture(1).holdsPicture());
        QCOMPARE(clinic.asker().questions().size(), 1);
    }
};

QTEST_MAIN(SaveDialogTest)
#include "SaveDialogTest.moc"
