/*
 * Checks the inputs that filing relies on. These are the quality-factor setting, chart numbers
 * used in file names, the hand-off file that proposes a patient and its location, and the waiting
 * list read on each backend and across stores. Each test slot takes its rows from the matching
 * _data slot. The waiting-list tests build a ClinicFixture per backend, write rows with
 * OtherProgram as a separate program would, and read them back through WaitingListReader with a
 * row callback and a count callback.
 */
#include "workstation/Class_Setup.h"
#include "capture/FilingRules.h"
#include "workstation/QualityFactor.h"
#include "capture/HandOffFile.h"
#include "capture/WaitingList.h"
#include "platform/db/DbEngine.h"
#include "support/ClinicFixture.h"
#include "support/SetupFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::OtherProgram;
using test::ClinicFixture;

namespace {

// The day every read asks for: rows dated 20240315 match it, and the row dated 20240314 must never
// come back.
const QDate kDay(2024, 3, 15);

// Inserts one waiting row with bound parameters, so names holding a quote need no escaping. The
// values map as state to sw1, room to gb5 and department to gb2, and gb4 is always 7. isNew and id
// are QVariant so a row can carry -1 or a null id. Returns whether exec succeeded.
bool addWaiting(OtherProgram& list, const QString& ymd, int state, int room, int department, const QString& time,
                QVariant isNew, const QString& name, QVariant id, const QString& chartNo)
{
    return list.exec("insert into list (ymd, sw1, gb5, gb2, gb4, Tme, nw, Nm, Id, Code) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {ymd, state, room, department, 7, time, isNew, name, id, chartNo});
}

} // namespace

class FilingInputsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected factors always fall within 2 to 255. A non-number, an empty text, 1 and a negative
    // all give 2. Fractions round to the nearest whole number, and 255.6 rounds to 256 before
    // being held to 255.
    void qualityFactorFromSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("factor");
        QTest::newRow("one") << "1" << 2;
        QTest::newRow("not a number") << "abc" << 2;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("above") << "300" << 255;
        QTest::newRow("fraction rounds") << "12.6" << 13;
        QTest::newRow("plain") << "40" << 40;
        // Filing and the viewer's save read the setting alike: its leading number.
        QTest::newRow("percent sign") << "50%" << 50;
        // A leading space and trailing words do not stop the leading number 40 from being read.
        QTest::newRow("leading number with text") << " 40 best" << 40;
        QTest::newRow("negative") << "-5" << 2;
        QTest::newRow("255.6 rounds past the end") << "255.6" << 255;
    }
    void qualityFactorFromSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, factor);
        // Calls the free function by its namespace, since the slot of the same name would
        // otherwise hide it.
        QCOMPARE(ortivue::qualityFactorFromSetting(setting), factor);
    }

    // Each chart number here must come back with an empty problem text. That includes quote,
    // percent and underscore characters, Hangul letters and a point that is neither first nor
    // last.
    void chartNumbersThatNameFilesSafelyAreAccepted_data()
    {
        QTest::addColumn<QString>("chartNo");
        QTest::newRow("digits") << "000123";
        QTest::newRow("quote and percent") << "O'B%_";
        QTest::newRow("hangul") << "가나다라마바사";
        QTest::newRow("inner point") << "A.1";
    }
    void chartNumbersThatNameFilesSafelyAreAccepted()
    {
        QFETCH(QString, chartNo);
        QCOMPARE(chartNoFilingProblem(chartNo), QString());
    }

    // The first line holds the chart number and the second the name, ended by CRLF or LF and
    // encoded as UTF-8 or code page 949. An empty chart-number column means no proposal is
    // expected: that is the case for an empty name line, a single line, bytes neither encoding
    // reads, and an empty file.
    void handOffFileProposesOnlyAWholePatient_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<QString>("name");
        QTest::newRow("utf-8") << QString("12345\r\n홍길동\r\n").toUtf8() << "12345" << "홍길동";
        // "홍길동" in code page 949.
        QTest::newRow("cp949") << QByteArray("777\n\xC8\xAB\xB1\xE6\xB5\xBF\n") << "777" << "홍길동";
        QTest::newRow("empty second line") << QByteArray("12345\n\n") << "" << "";
        QTest::newRow("one line") << QByteArray("12345") << "" << "";
        QTest::newRow("neither encoding") << QByteArray("12\n\xFF\xFE\xFF\n") << "" << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
    }
    void handOffFileProposesOnlyAWholePatient()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, chartNo);
        QFETCH(QString, name);
        test::TempFolder folder;
        const QString path = folder.file("Capture_chtno.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto proposal = readHandOffFile(path);
        // A proposal must exist exactly when the row expects a chart number, and then both fields
        // must match.
        QCOMPARE(proposal.has_value(), !chartNo.isEmpty());
        if (proposal) {
            QCOMPARE(proposal->chartNo, chartNo);
            QCOMPARE(proposal->name, name);
        }
        // A file that does not exist gives no proposal either.
        QVERIFY(!readHandOffFile(folder.file("missing.txt")));
    }

    // With no ini file the hand-off file is Capture_chtno.txt in the workstation folder. Writing
    // ini/capture.ini afterwards changes the answer for the same Workstation, so the setting is
    // read whenever the path is asked for.
    void handOffFileLocationIsASetting()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        QCOMPARE(handOffFilePath(workstation), folder.file("Capture_chtno.txt"));
        QVERIFY(QDir().mkpath(folder.file("ini")));
        QFile ini(folder.file("ini/capture.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[HandOff]\nChartNoFile=/srv/chart/now.txt\n");
        ini.close();
        QCOMPARE(handOffFilePath(workstation), QStringLiteral("/srv/chart/now.txt"));
    }

    // A zero filter value puts no condition on that field. The expected names are listed in the
    // order the reader returns them. The new-patient row shows as its name behind "(신)".
    void filtersNarrowTheOneStoreList_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("department");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("names");
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "all")) << backend << 0 << 0 << 0 << QStringList{"(신)O'Neil", "갑", "을"};
            // Department 1 matches the two rows whose gb2 is 1.
            QTest::newRow(test::rowTag(backend, "department")) << backend << 1 << 0 << 0 << QStringList{"갑", "을"};
            QTest::newRow(test::rowTag(backend, "room")) << backend << 0 << 2 << 0 << QStringList{"을"};
            // State 9 matches only the row whose sw1 is 9.
            QTest::newRow(test::rowTag(backend, "state")) << backend << 0 << 0 << 9 << QStringList{"(신)O'Neil"};
        }
    }
    void filtersNarrowTheOneStoreList()
    {
        QFETCH(Backend, backend);
        QFETCH(int, department);
        QFETCH(int, room);
        QFETCH(int, state);
        QFETCH(QStringList, names);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        // Creates the 2024 list of the fixture's own store and returns where it lives, which is
        // empty on failure.
        const QString location = clinic.createWaitingList(clinic.listStem(), 2024);
        QVERIFY(!location.isEmpty());
        OtherProgram list(location);
        // The first and third rows share one id, which checks that the reader formats it and does
        // not use it as a key.
        QVERIFY(addWaiting(list, "20240315", 1, 1, 1, "09:10", 0, "갑", "8001011234567", "A1"));
        // A null Id, which the reader must turn into "0".
        QVERIFY(addWaiting(list, "20240315", 1, 2, 1, "09:20", 0, "을", QVariant(), "A2"));
        // The nw value of -1 marks the new patient, and the quote in the chart number must survive
        // unchanged.
        QVERIFY(addWaiting(list, "20240315", 9, 1, 55, "10:00", -1, "O'Neil", "8001011234567", "A'3"));
        QVERIFY(addWaiting(list, "20240314", 1, 1, 1, "09:00", 0, "어제", "1", "A4"));

        QList<WaitingRow> rows;
        QList<int> counts;
        DbError error;
        WaitingListReader reader(clinic.workstation());
        // The row callback runs once per row. The count callback runs once per list read, so one
        // store gives a single count equal to the number of rows.
        QVERIFY(reader.read(kDay, {department, room, state}, [&](const WaitingRow& row) { rows << row; },
                            [&](int count) { counts << count; }, error));
        QStringList read;
        for (const WaitingRow& row : rows)
            read << row[0];
        QCOMPARE(read, names);
        QCOMPARE(counts, QList<int>{int(names.size())});
        // Only the unfiltered read checks columns. rows[0] is the O'Neil row: column 1 is its
        // department 55, column 5 its id with a hyphen after six digits, and column 6 its chart
        // number. rows[2] is the row with the null id.
        if (department == 0 && room == 0 && state == 0) {
            QCOMPARE(rows[0][1], QStringLiteral("55"));
            QCOMPARE(rows[0][5], QStringLiteral("800101-1234567"));
            QCOMPARE(rows[0][6], QStringLiteral("A'3"));
            QCOMPARE(rows[2][5], QStringLiteral("0"));
            // The database actually read: a SQLite file ends in ".db", a PostgreSQL name has no ".mdb".
            QCOMPARE(rows[0][7], DbEngine::resolvedLocation(location));
            QVERIFY2(!rows[0][7].contains(QLatin1String(".mdb")), qPrintable(rows[0][7]));
            if (backend == Backend::Sqlite) {
                QVERIFY(rows[0][7].endsWith(QLatin1String("2024.db")));
                QVERIFY(QFileInfo(rows[0][7]).isFile());
            }
        }
    }

    // addBackendRows adds one row per backend, tagged the way the other tests are.
    void storesSharingAListReadItOnceAndAMissingYearStops_data() { test::addBackendRows(); }
    void storesSharingAListReadItOnceAndAMissingYearStops()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        // Setup entries 17, 18 and 12 are given for the first store, and entry 12 becomes its
        // department label.
        ClinicFixture clinic(backend, {{17, "YES"}, {18, "3"}, {12, "01.내  과"}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        // The dentistry store's list stem is a file path on SQLite and a sibling database name on
        // other backends.
        const QString otherStem = backend == Backend::Sqlite ? clinic.dataDir() + "/list55"
                                                             : clinic.database().siblingLocation("list55");
        // Store 2 uses the fixture's list stem through entry 28, while store 3 names its own stem.
        test::writeSetupDatabase(ws.db(), clinic.dataDir() + "/setup2.mdb", {{12, "10.산부인과"}, {28, clinic.listStem()}});
        test::writeSetupDatabase(ws.db(), clinic.dataDir() + "/setup3.mdb", {{12, "55.치  과"}, {28, otherStem}});
        ws.startUp();
        QCOMPARE(int(ws.globals.Setup_Count), 3);
        // The department choices start with the all-departments entry, followed by each store's
        // entry 12 in setup order.
        QCOMPARE(waitingDepartmentEntries(ws), (QStringList{"00.모든과.", "01.내  과", "10.산부인과", "55.치  과"}));

        const QString shared = clinic.createWaitingList(clinic.listStem(), 2024);
        OtherProgram list(shared);
        QVERIFY(addWaiting(list, "20240315", 1, 1, 1, "09:10", 0, "갑", "1", "A1"));
        WaitingListReader reader(ws);
        // Three stores name only two stems, so year 2024 resolves to two lists and the shared one
        // is read once.
        QCOMPARE(reader.locations(2024, 0).size(), 2);

        // The dentistry store's list of that year does not exist: the shared list's rows stay.
        QList<WaitingRow> rows;
        QList<int> counts;
        DbError error;
        // The missing dentistry list makes the read fail. Rows and the count from the shared list,
        // which was read first, are still delivered.
        QVERIFY(!reader.read(kDay, {}, [&](const WaitingRow& row) { rows << row; }, [&](int count) { counts << count; },
                             error));
        QVERIFY(error.failed());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(counts, QList<int>{1});

        const QString dentistry = clinic.createWaitingList(otherStem, 2024);
        OtherProgram dentistryList(dentistry);
        QVERIFY(addWaiting(dentistryList, "20240315", 1, 1, 55, "11:00", 0, "병", "1", "D1"));
        rows.clear();
        counts.clear();
        QVERIFY(reader.read(kDay, {}, [&](const WaitingRow& row) { rows << row; }, [&](int count) { counts << count; },
                            error));
        // Each list adds one row and the counts come as 1 then 2, a running total after each list.
        QCOMPARE(counts, (QList<int>{1, 2}));
        QCOMPARE(rows[1][0], QStringLiteral("병"));
        // A chosen department reads only its store's list, without the department condition.
        rows.clear();
        // An empty count callback is passed, so the reader must cope without one.
        QVERIFY(reader.read(kDay, {55, 0, 0}, [&](const WaitingRow& row) { rows << row; }, {}, error));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][6], QStringLiteral("D1"));
    }
};

// Runs the tests without a GUI. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(FilingInputsTest)
#include "FilingInputsTest.moc"
