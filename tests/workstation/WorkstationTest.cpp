/*
 * Drives Workstation through its start-up paths against setup databases written into a temporary
 * folder, with a ScriptedAsker recording every question it would put to the user. Store 1 lives in
 * setup.mdb and further stores in setupN.mdb; code 17 switches further stores on, code 18 says how
 * many, and code 498 decides whether startUp returns true. The other tests cover the title folder
 * taken from TitlePath.ini, Pgm_Clear, the waiting-list database chosen by department and the
 * picture memory limit read from ini/capture.ini.
 */
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace ortivue;
using Rows = QList<QPair<int, QString>>;

class WorkstationTest : public QObject {
    Q_OBJECT

    static void writeStore(DbEngine& engine, const test::TempFolder& folder, int number, const Rows& rows)
    {
        // Store 1 has no number in its file name, while store 3, for example, is written as
        // setup3.mdb.
        const QString name = number == 1 ? QStringLiteral("setup.mdb") : QStringLiteral("setup%1.mdb").arg(number);
        test::writeSetupDatabase(engine, folder.file(name), rows);
    }

private Q_SLOTS:
    void setupInitLoadsFurtherStoresOnlyWhenSwitchedOn_data()
    {
        QTest::addColumn<QString>("switchValue");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("storesLoaded");
        // Stores up to setup11.mdb exist, so a count of 15 loading exactly 10 shows that the cap
        // stops loading, not a missing file.
        QTest::newRow("fifteen stops at ten") << "YES" << "15" << 10;
        // Lower-case "yes" still switches further stores on, unlike code 498, which needs an exact
        // "YES".
        QTest::newRow("three") << "yes" << "3" << 3;
        QTest::newRow("one") << "YES" << "1" << 1;
        // With the switch off only store 1 loads, whatever the count says.
        QTest::newRow("switch off") << "NO" << "3" << 1;
    }
    void setupInitLoadsFurtherStoresOnlyWhenSwitchedOn()
    {
        QFETCH(QString, switchValue);
        QFETCH(QString, count);
        QFETCH(int, storesLoaded);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        writeStore(workstation.db(), folder, 1, {{17, switchValue}, {18, count}});
        // Writes setup2 to setup11 in every row, one more than the cap, each tagged with its own
        // name under code 6.
        for (int i = 2; i <= 11; ++i)
            writeStore(workstation.db(), folder, i, {{6, QStringLiteral("store %1").arg(i)}});

        workstation.Setup_Init();
        int loaded = 0;
        for (int i = 1; i <= Workstation::kMaxStores; ++i)
            if (workstation.SetupStores[i] && workstation.SetupStores[i]->Loaded())
                ++loaded;
        QCOMPARE(loaded, storesLoaded);
        // Store 1 carries no code 6, so only a further store can show that file N landed in
        // SetupStores[N]; for a count of 3, slot 3 must read "store 3".
        if (storesLoaded > 1)
            QCOMPARE(workstation.SetupStores[storesLoaded]->Setup(6), QStringLiteral("store %1").arg(storesLoaded));
        // Every requested store exists, so loading raises no question.
        QVERIFY(asker.questions().isEmpty());
    }

    void missingFurtherStoreIsReportedAndStartUpGoesOn()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        // Count 2 asks for setup2.mdb, which is never written.
        writeStore(workstation.db(), folder, 1, {{17, "YES"}, {18, "2"}, {498, "YES"}});
        // startUp still succeeds because code 498 is YES; the missing store is only reported in
        // one question naming the file, and its slot exists but stays unloaded.
        QVERIFY(workstation.startUp());
        QCOMPARE(asker.questions().size(), 1);
        QVERIFY(asker.questions().first().text.contains("setup2.mdb"));
        QVERIFY(!workstation.SetupStores[2]->Loaded());
    }

    void firstWindowNeedsExactYes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("captureFirst");
        QTest::newRow("YES") << "YES" << true;
        // The first-window check is case-sensitive: "yes" and a blank both make startUp return
        // false.
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("blank") << " " << false;
    }
    void firstWindowNeedsExactYes()
    {
        QFETCH(QString, value);
        QFETCH(bool, captureFirst);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        writeStore(workstation.db(), folder, 1, {{498, value}});
        QCOMPARE(workstation.startUp(), captureFirst);
    }

    void missingSetupDatabaseLeavesEmptySettings()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        // With no setup.mdb at all, startUp fails, asks one question and leaves settings such as
        // code 40 as empty strings.
        QVERIFY(!workstation.startUp());
        QCOMPARE(workstation.Setup(40), "");
        QCOMPARE(asker.questions().size(), 1);
    }

    void titleFolderComesFromTitlePathIni_data()
    {
        QTest::addColumn<bool>("folderHoldsFile");
        QTest::addColumn<bool>("taken");
        QTest::newRow("folder with a file") << true << true;
        QTest::newRow("empty folder") << false << false;
    }
    void titleFolderComesFromTitlePathIni()
    {
        QFETCH(bool, folderHoldsFile);
        QFETCH(bool, taken);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        // Code 40 names the default pictures folder, which the ini may override.
        writeStore(workstation.db(), folder, 1, {{40, folder.file("pictures")}});
        QDir(folder.path()).mkdir("titles");
        if (folderHoldsFile) {
            QFile picture(folder.file("titles/a.jpg"));
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }
        QFile ini(folder.file("TitlePath.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The path ends in CRLF, so the comparison below also shows the line ending is stripped
        // before the folder is used.
        ini.write(folder.file("titles").toUtf8() + "\r\n");
        ini.close();

        workstation.startUp();
        // The ini path is taken only when that folder holds a file; an empty titles folder falls
        // back to code 40.
        QCOMPARE(workstation.globals.Title_Path, taken ? folder.file("titles") : folder.file("pictures"));
    }

    void pgmClearKeepsTheStoreNumber()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        // After Pgm_Clear the chart number, name and date are empty and the mode 9 drops to 0,
        // while the store number 1 survives.
        workstation.program = {"1001", "홍길동", 9, "20240101", 1};
        workstation.Pgm_Clear();
        QCOMPARE(workstation.program.Sel_ChtNo, "");
        QCOMPARE(workstation.program.Sel_Name, "");
        QCOMPARE(workstation.program.Sel_Ymd, "");
        QCOMPARE(int(workstation.program.Call_Mode), 0);
        QCOMPARE(int(workstation.program.Cur_SetupNo), 1);
    }

    void waitingListDatabaseByDepartment_data()
    {
        QTest::addColumn<QStringList>("departments"); // code 12 of stores 1..n
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("expectedStem");
        QTest::newRow("single store") << QStringList{"55.치  과"} << 55 << "list1";
        // Stores 2 and 3 both name department 55; the first match wins, giving list2.
        QTest::newRow("second store matches") << QStringList{"01.내  과", "55.치  과", "55.치  과"} << 55 << "list2";
        // When no store's department matches, as also with department 0, the stem of store 1 is
        // used.
        QTest::newRow("no store matches") << QStringList{"01.내  과", "02.신경과"} << 12 << "list1";
        QTest::newRow("department 0") << QStringList{"01.내  과", "55.치  과"} << 0 << "list1";
    }
    void waitingListDatabaseByDepartment()
    {
        QFETCH(QStringList, departments);
        QFETCH(int, department);
        QFETCH(QString, expectedStem);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        const int stores = int(departments.size());
        for (int i = 1; i <= stores; ++i) {
            // Each store's code 12 starts with its department number before the dot, and code 28
            // gives the stem that List_Db_Path joins with the year, e.g. list2 and 2004 give
            // list22004.mdb.
            Rows rows{{12, departments[i - 1]}, {28, QStringLiteral("list%1").arg(i)}};
            if (i == 1)
                rows << qMakePair(17, QStringLiteral("YES")) << qMakePair(18, QString::number(stores));
            writeStore(workstation.db(), folder, i, rows);
        }
        workstation.Setup_Init();
        QCOMPARE(workstation.List_Db_Path(2004, department), expectedStem + "2004.mdb");
    }

    void pictureMemoryLimitIsASetting_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<qint64>("limit");
        // Four bytes per pixel: 50,000,000 × 4 = 200,000,000 bytes.
        constexpr qint64 fiftyMegapixels = qint64(50'000'000) * 4;
        QTest::newRow("no file: room for 50 megapixels") << QByteArray() << -fiftyMegapixels;
        // Megabytes are shifted left by 20, so 64 gives 67,108,864 bytes.
        QTest::newRow("set to 64 MB") << QByteArray("[Pictures]\nMemoryLimitMB=64\n") << (qint64(64) << 20);
        // A value that is not a number falls back to the same default as having no file.
        QTest::newRow("not a number") << QByteArray("[Pictures]\nMemoryLimitMB=lots\n") << -fiftyMegapixels;
    }
    void pictureMemoryLimitIsASetting()
    {
        QFETCH(QByteArray, ini);
        QFETCH(qint64, limit); // negative: at least that much
        test::TempFolder folder;
        // The ini is written before the Workstation is built; an empty ini in the row stands for
        // no file at all.
        if (!ini.isEmpty()) {
            QVERIFY(QDir(folder.path()).mkpath("ini"));
            QFile file(folder.file("ini/capture.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        ScriptedAsker asker;
        const Workstation workstation(folder.path(), asker);
        // The default is checked only as a lower bound: it must leave room for at least 50
        // megapixels.
        if (limit < 0)
            QVERIFY(workstation.pictureMemoryLimit() >= -limit);
        else
            QCOMPARE(workstation.pictureMemoryLimit(), limit);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(WorkstationTest)
#include "WorkstationTest.moc"
