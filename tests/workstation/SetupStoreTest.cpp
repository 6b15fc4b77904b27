/*
 * Checks Class_Setup, which reads coded settings rows from a setup database and corrects some of
 * the values as it loads them. Each test writes rows into a temporary database, points DbPath at
 * it and calls Load_In. It then reads values by code or through named members. ScriptedAsker
 * records every message shown to the user, so a good load must leave it empty. A failed load must
 * report once and leave codes empty. A static helper derives the store number from the database
 * file name.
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

class SetupStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesAreHeldAndCorrected_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << Rows{{6, "  오르티뷰 치과  "}} << 6 << QStringLiteral("오르티뷰 치과");
        // Code 497 is held between 2 and 255: 1 rises to 2, 300 falls to 255, and text that is not
        // a number becomes 2.
        QTest::newRow("quality 1") << Rows{{497, "1"}} << 497 << "2";
        QTest::newRow("quality 300") << Rows{{497, "300"}} << 497 << "255";
        QTest::newRow("quality not a number") << Rows{{497, "best"}} << 497 << "2";
        QTest::newRow("quality in range") << Rows{{497, "20"}} << 497 << "20";
        // Code 19 loses its hyphens in the ten-character date form; the seven-character row and
        // the hyphen-free row are kept as written.
        QTest::newRow("date with hyphens") << Rows{{19, "2004-03-05"}} << 19 << "20040305";
        QTest::newRow("date of other length") << Rows{{19, "2004035"}} << 19 << "2004035";
        QTest::newRow("ten characters, no date") << Rows{{19, "abcdefghij"}} << 19 << "abcdefghij";
        QTest::newRow("code without row") << Rows{{6, "x"}} << 7 << "";
        QTest::newRow("location member") << Rows{{32, " /clinic/capture "}} << 32 << "/clinic/capture";
        // A row coded 501 is not read, so code 500 stays empty like any other code without a row.
        QTest::newRow("code above 500 ignored") << Rows{{501, "x"}} << 500 << "";
    }
    void valuesAreHeldAndCorrected()
    {
        QFETCH(Rows, rows);
        QFETCH(int, code);
        QFETCH(QString, expected);
        test::TempFolder folder;
        DbEngine engine;
        ScriptedAsker asker;
        test::writeSetupDatabase(engine, folder.file("setup.mdb"), rows);
        Class_Setup store(engine, asker);
        store.DbPath = folder.file("setup.mdb");
        store.Load_In();
        QVERIFY(store.Loaded());
        QCOMPARE(store.Setup(code), expected);
        QVERIFY(asker.questions().isEmpty());
    }

    void locationMembersFollowTheirCodes()
    {
        test::TempFolder folder;
        DbEngine engine;
        ScriptedAsker asker;
        // Codes 26, 28, 32, 20 and 352 feed Path_Person, Path_List, Path_ChartGrp, Path_Post and
        // Path_Month; no row feeds Path_Family, so it reads empty.
        test::writeSetupDatabase(engine, folder.file("setup.mdb"),
                                 {{26, "p"}, {28, "l"}, {32, "c"}, {20, "post"}, {352, "month"}});
        Class_Setup store(engine, asker);
        store.DbPath = folder.file("setup.mdb");
        store.Load_In();
        QCOMPARE(store.Path_Person(), "p");
        QCOMPARE(store.Path_List(), "l");
        QCOMPARE(store.Path_ChartGrp(), "c");
        QCOMPARE(store.Path_Post(), "post");
        QCOMPARE(store.Path_Month(), "month");
        QCOMPARE(store.Path_Family(), "");
    }

    void multiStoreSwitchAndCount_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("orderSearch");
        QTest::addColumn<int>("count");
        // Code 17 turns order search on when it reads YES in any letter case once trimmed. Code 18
        // is the store count, rounded to the nearest whole number, so 2.6 gives 3.
        QTest::newRow("yes in lower case with blanks") << Rows{{17, "  yes "}, {18, "3"}} << true << 3;
        // A count of 0 turns the switch off, and the count then reads 1.
        QTest::newRow("count 0 switches it off") << Rows{{17, "YES"}, {18, "0"}} << false << 1;
        QTest::newRow("count rounded") << Rows{{17, "YES"}, {18, "2.6"}} << true << 3;
        QTest::newRow("no count row") << Rows{{17, "YES"}} << true << 0;
        QTest::newRow("empty table") << Rows{} << false << 0;
    }
    void multiStoreSwitchAndCount()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, orderSearch);
        QFETCH(int, count);
        test::TempFolder folder;
        DbEngine engine;
        ScriptedAsker asker;
        test::writeSetupDatabase(engine, folder.file("setup.mdb"), rows);
        Class_Setup store(engine, asker);
        store.DbPath = folder.file("setup.mdb");
        store.Load_In();
        QVERIFY(store.Loaded());
        QCOMPARE(store.Order_Search(), orderSearch);
        QCOMPARE(int(store.Setup_TotCount()), count);
    }

    void storeNumberFromFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        // A plain setup.mdb is store 1, and setupN.mdb in any letter case is store N; setup1.mdb
        // and other names return the fallback passed in, here 4.
        QTest::newRow("setup.mdb") << "/clinic/setup.mdb" << 1;
        QTest::newRow("setup3.mdb") << "/clinic/Setup3.mdb" << 3;
        QTest::newRow("setup10.mdb") << "/clinic/setup10.mdb" << 10;
        QTest::newRow("setup1.mdb keeps") << "/clinic/setup1.mdb" << 4;
        QTest::newRow("other name keeps") << "/clinic/config.mdb" << 4;
    }
    void storeNumberFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(int, number);
        QCOMPARE(int(Class_Setup::storeNumberFromPath(path, 4)), number);
    }

    void missingOrCorruptDatabaseIsReportedOnce_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // 45 bytes of text repeated 200 times give a 9000-byte file that is not a database.
        QTest::newRow("corrupt") << QByteArray("this is not a database file at all, just text", 45).repeated(200);
    }
    void missingOrCorruptDatabaseIsReportedOnce()
    {
        QFETCH(QByteArray, content);
        test::TempFolder folder;
        if (!content.isEmpty()) {
            QFile file(folder.file("setup.db"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        DbEngine engine;
        ScriptedAsker asker;
        Class_Setup store(engine, asker);
        store.DbPath = folder.file("setup.mdb");
        store.Load_In();
        QVERIFY(!store.Loaded());
        QCOMPARE(store.Setup(40), "");
        // Exactly one message, quoting the database path, must be shown for the failure.
        QCOMPARE(asker.questions().size(), 1);
        QCOMPARE(asker.questions().first().text, QStringLiteral("'") + folder.file("setup.mdb") + "'를 확인 하세요.");
    }
};

QTEST_GUILESS_MAIN(SetupStoreTest)
#include "SetupStoreTest.moc"
