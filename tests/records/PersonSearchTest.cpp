/*
 * Checks PersonSearch against a patient table on each backend the test helpers list, along with
 * the helpers beside it that split numbers for display and remember the similar-names switch. Each
 * searches row gets a fresh database, filled by fillPatients through test::OtherProgram, which
 * inserts rows with plain SQL outside PersonSearch. The search then runs by chart number or by
 * name, exact or similar, and the chart numbers found are compared in their order. Other tests
 * cover the hundred-row cap with its progress callback, a missing table, the six-character split
 * and the settings file.
 */
#include "platform/db/DbEngine.h"
#include "records/PersonSearch.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace ortivue;
using test::Backend;

namespace {

// Every column is filled, pnm5 with a single space and pid with a null QVariant; the id defaults
// to empty.
bool addPerson(test::OtherProgram& table, const QString& chartNo, const QString& name, const QString& id = {})
{
    return table.exec("insert into person (code, nm, id, pnm5, pid, tel) values (?, ?, ?, ?, ?, ?)",
                      {chartNo, name, id, " ", QVariant(), "02-123"});
}

// Reduces the rows to their chart numbers so that a whole result, order included, is compared with
// one QCOMPARE.
QStringList chartNos(const QList<PersonRow>& rows)
{
    QStringList numbers;
    for (const PersonRow& row : rows)
        numbers << row.chartNo;
    return numbers;
}

} // namespace

class PersonSearchTest : public QObject {
    Q_OBJECT

    DbEngine engine_;

    // Creates the patient table through DbEngine and adds eleven patients, all with the same id.
    // Pairs such as 50%할인 beside 50x할인 and A%1 beside AB1 mean that a percent sign read as a LIKE
    // wildcard would bring in the second of each pair; O'Neil and A'1 carry quotes. 300 is
    // inserted before 100 under the same name, so a result in insertion order would show up.
    void fillPatients(test::TestDatabase& db)
    {
        DbError error;
        QVERIFY2(engine_.create(db.location(), DbTables::Patients, error), qPrintable(error.text));
        test::OtherProgram table(db.location());
        const QList<QPair<QString, QString>> patients{
            {"300", "김철수"}, {"100", "김철수"}, {"200", "김철"},   {"1", "이영희"},  {"10", "박"},
            {"11", "O'Neil"}, {"12", "50%할인"}, {"13", "50x할인"}, {"A'1", "최"}, {"A%1", "정"}, {"AB1", "강"}};
        for (const auto& [number, name] : patients)
            QVERIFY(addPerson(table, number, name, "8001011234567"));
    }

private Q_SLOTS:
    void searches_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Every case is repeated for each backend, and the row tag names the backend.
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "exact name by chart number")) << backend << "name" << "김철수" << QStringList{"100", "300"};
            // The expected order puts 200, named 김철, before 100 and 300, named 김철수, and 100 before
            // 300.
            QTest::newRow(test::rowTag(backend, "similar names by name")) << backend << "similar" << "김철" << QStringList{"200", "100", "300"};
            QTest::newRow(test::rowTag(backend, "quote exact")) << backend << "name" << "O'Neil" << QStringList{"11"};
            // Only 12 matches; 13, whose name differs from 12's only where the percent sign
            // stands, would match too if the percent were a wildcard.
            QTest::newRow(test::rowTag(backend, "percent is no wildcard")) << backend << "similar" << "50%" << QStringList{"12"};
            // A single character matches the chart number exactly, so 10 to 13 and 100 are left
            // out.
            QTest::newRow(test::rowTag(backend, "one character is exact")) << backend << "chart" << "1" << QStringList{"1"};
            // From two characters on, the chart number is matched as a prefix: 10 finds 10 and 100
            // but not 1.
            QTest::newRow(test::rowTag(backend, "two characters are a prefix")) << backend << "chart" << "10" << QStringList{"10", "100"};
            QTest::newRow(test::rowTag(backend, "quote in chart prefix")) << backend << "chart" << "A'" << QStringList{"A'1"};
            // Only A%1 is found; AB1 would come in if the percent were a wildcard.
            QTest::newRow(test::rowTag(backend, "percent in chart prefix")) << backend << "chart" << "A%" << QStringList{"A%1"};
            QTest::newRow(test::rowTag(backend, "hangul prefix ends at the prefix")) << backend << "similar" << "이영" << QStringList{"1"};
            QTest::newRow(test::rowTag(backend, "digit prefix")) << backend << "similar" << "50" << QStringList{"12", "13"};
        }
    }
    void searches()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ORTIVUE_FRESH_DATABASE(db);
        fillPatients(db);
        PersonSearch search(engine_, db.location());
        QList<PersonRow> rows;
        DbError error;
        // kind chooses the call: chart goes to byChartNo, while name and similar go to byName,
        // with the flag true only for similar.
        const bool ok = kind == "chart" ? search.byChartNo(text, rows, error) : search.byName(text, kind == "similar", rows, error);
        QVERIFY2(ok, qPrintable(error.text));
        QCOMPARE(chartNos(rows), found);
        QCOMPARE(rows.first().id, QStringLiteral("8001011234567"));
        // pid was inserted as null for every patient, and insuredId is expected to come back
        // empty.
        QCOMPARE(rows.first().insuredId, QString());
    }

    void atMostAHundredRowsInQueryOrder_data() { test::addBackendRows(); }
    void atMostAHundredRowsInQueryOrder()
    {
        ORTIVUE_FRESH_DATABASE(db);
        DbError error;
        QVERIFY(engine_.create(db.location(), DbTables::Patients, error));
        test::OtherProgram table(db.location());
        // 130 rows share one name; the arg pads numbers to three digits, P000 to P129, so text
        // order matches number order.
        for (int i = 0; i < 130; ++i)
            QVERIFY(addPerson(table, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), "같은이름"));
        PersonSearch search(engine_, db.location());
        QList<PersonRow> rows;
        QList<int> progress;
        QVERIFY(search.byName("같은이름", false, rows, error, [&](int listed) { progress << listed; }));
        // The result stops at 100 rows, P000 through P099. The callback is called once per listed
        // row with the running count, which ends at 100.
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows.first().chartNo, QStringLiteral("P000"));
        QCOMPARE(rows.last().chartNo, QStringLiteral("P099"));
        QCOMPARE(progress.size(), 100);
        QCOMPARE(progress.last(), 100);
    }

    void missingPatientTableIsAnError()
    {
        test::TempFolder folder;
        // The path names something never created inside an empty folder, so no patient table
        // exists.
        PersonSearch search(engine_, folder.file("none"));
        QList<PersonRow> rows;
        DbError error;
        QVERIFY(!search.byChartNo("12", rows, error));
        QVERIFY(error.failed());
        // A failed search sets the error and leaves rows empty.
        QVERIFY(rows.isEmpty());
    }

    void numbersSplitAfterTheSixthCharacter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("picked");
        QTest::newRow("registration number") << "8001011234567" << "800101-1234567" << "8001011234567";
        // Values shorter than six characters are padded with spaces to six before the dash, so the
        // empty value becomes six spaces and a dash; chartNoFromSplitCell drops the dash and the
        // padding again.
        QTest::newRow("five characters") << "12345" << "12345 -" << "12345";
        QTest::newRow("six") << "123456" << "123456-" << "123456";
        QTest::newRow("empty") << "" << "      -" << "";
        QTest::newRow("quote") << "A'1" << "A'1   -" << "A'1";
    }
    void numbersSplitAfterTheSixthCharacter()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, picked);
        QCOMPARE(splitAfterSixth(value), shown);
        QCOMPARE(chartNoFromSplitCell(shown), picked);
    }

    void similarNamesSettingRoundTrips()
    {
        test::TempFolder folder;
        const QString path = folder.file("ini/persrch.ini");
        // With no file present, the default passed in comes back.
        QCOMPARE(readSimilarNamesSetting(path, false), false);
        // The test never makes the ini folder, so writing must create it.
        QVERIFY(writeSimilarNamesSetting(path, true));
        QCOMPARE(readSimilarNamesSetting(path, false), true);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // True is stored as the text -1.
        QCOMPARE(file.readAll().trimmed(), QByteArray("-1"));
        file.close();
        QVERIFY(writeSimilarNamesSetting(path, false));
        // The stored false wins over the default of true.
        QCOMPARE(readSimilarNamesSetting(path, true), false);
    }
};

// A GUI-less main is enough, since nothing here shows a widget.
QTEST_GUILESS_MAIN(PersonSearchTest)
#include "PersonSearchTest.moc"
