/*
 * Drives frmPersonSearch as a user would, typing into its boxes and pressing keys, and checks what
 * it hands back through the workstation. The selection passes through ws.program: a Sel_Name given
 * before opening is searched at once and then cleared, and Sel_ChtNo is cleared on showing and
 * set, together with Sel_Name, only when a row is picked. The similar-names switch is read from
 * ini/persrch.ini when the dialog opens and written back when it closes.
 */
#include "records/frmPersonSearch.h"
#include "support/ClinicFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

class PersonSearchWindowTest : public QObject {
    Q_OBJECT

    static void addPatients(ClinicFixture& clinic)
    {
        // Three patients: two whose names begin with 홍길, and one with a quote in its name.
        for (const auto& [number, name] : QList<QPair<QString, QString>>{{"12345", "홍길동"}, {"12399", "홍길순"}, {"777", "O'Neil"}})
            QVERIFY(clinic.personTable().exec("insert into person (code, nm, id, pnm5, pid, tel) values (?, ?, ?, ?, ?, ?)",
                                              {number, name, "8001011234567", "보험자", "8001011234567", "02"}));
    }

private Q_SLOTS:
    void typedNameListsAndPickHandsBackTheChartNumber()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        addPatients(clinic);
        Workstation& ws = clinic.workstation();
        // A stale selection from before must be cleared once the dialog shows.
        ws.program.Sel_ChtNo = "stale";
        frmPersonSearch dialog(ws);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(ws.program.Sel_ChtNo.isEmpty());

        dialog.similarCheck()->setChecked(true);
        dialog.nameBox()->setText("홍길");
        // Return in the name box runs the search; with similar on, 홍길 finds only the two patients
        // whose names start with it.
        QTest::keyClick(dialog.nameBox(), Qt::Key_Return);
        QTableWidget* grid = dialog.resultGrid();
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("홍길동"));
        // Column 1 holds the chart number split after six characters, and column 2 holds the
        // registration number split the same way.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("12345 -"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("800101-1234567"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("홍길순"));
        // The third row may be missing or blank; either way, only two patients are listed.
        QVERIFY(!grid->item(2, 0) || grid->item(2, 0)->text().isEmpty());
        // The gauge ends full once listing is done.
        QCOMPARE(dialog.gauge()->value(), dialog.gauge()->maximum());

        QSignalSpy finished(&dialog, &QDialog::finished);
        grid->setCurrentCell(1, 0);
        // Return on a result row picks that row and finishes the dialog, handing back its chart
        // number and name.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(ws.program.Sel_ChtNo, QStringLiteral("12399"));
        QCOMPARE(ws.program.Sel_Name, QStringLiteral("홍길순"));
        QCOMPARE(QFile(ws.dataFile("ini/persrch.ini")).exists(), true);
    }

    void openingWithANameSearchesItAndRemembersTheSwitch()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        addPatients(clinic);
        Workstation& ws = clinic.workstation();
        QVERIFY(QDir().mkpath(ws.dataFile("ini")));
        QFile ini(ws.dataFile("ini/persrch.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // -1 stores the similar-names switch as on.
        ini.write("-1\n");
        ini.close();
        // The spaces around the name are ignored: the search run on opening finds O'Neil from O'N
        // with similar on, and the name is cleared once used.
        ws.program.Sel_Name = " O'N ";
        frmPersonSearch dialog(ws);
        dialog.show();
        QVERIFY(dialog.similarCheck()->isChecked());
        QCOMPARE(dialog.resultGrid()->item(0, 1)->text(), QStringLiteral("777   -"));
        QVERIFY(ws.program.Sel_Name.isEmpty());

        // The chart-number box: two characters search by prefix.
        dialog.chartNoBox()->setFocus();
        // The cursor goes to the start before typing, and typedChartNo then returns just the two
        // typed characters.
        dialog.chartNoBox()->setCursorPosition(0);
        QTest::keyClicks(dialog.chartNoBox(), "12");
        QCOMPARE(dialog.typedChartNo(), QStringLiteral("12"));
        QTest::keyClick(dialog.chartNoBox(), Qt::Key_Return);
        // The prefix 12 lists 12345 and 12399, with 12399 in the second row.
        QCOMPARE(dialog.resultGrid()->item(1, 1)->text(), QStringLiteral("12399 -"));

        dialog.similarCheck()->setChecked(false);
        // Escape closes the dialog without a pick, so no chart number is handed back, and the
        // switch, now unchecked, is written as 0.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(ws.program.Sel_ChtNo.isEmpty());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll().trimmed(), QByteArray("0"));
    }
};

QTEST_MAIN(PersonSearchWindowTest)
#include "PersonSearchWindowTest.moc"
