/*
 * Tests the patient record class against a freshly made patients table, checking both its own
 * read-back and what OtherProgram, standing in for the chart system, sees in each column.
 * Class_Person is used in the order setDbPath, setFindItem, then Find, Insert, Delete or
 * InsertWhenMissing, with Finded and ErrCode reporting the outcome. Failures are raised by
 * dropping the table, and a ScriptedAsker supplies the answers to the retry questions and records
 * them. A threaded test runs two engines at once to check that adding a missing patient creates
 * exactly one row.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "records/Class_Person.h"
#include "support/TestDatabase.h"

#include <QtTest/QTest>

#include <latch>
#include <thread>

using namespace ortivue;
using ortivue::test::Backend;
using ortivue::test::OtherProgram;
using ortivue::test::TestDatabase;

namespace {

// Columns that a new patient stores as one blank; both entry lists are used with the suffixes 1 to
// 5, for example "jhnm3".
const QStringList singleTextColumns{"ymd", "id", "tel", "post", "addr1", "addr2", "mv", "mm", "pid"};
const QStringList entryTextColumns{"jk", "jh", "jhnm", "jhid", "pnm", "tt"};
// Numeric entry columns, which a new patient must store as 0 and not as null.
const QStringList entryNumberColumns{"gb", "fm", "jhbr", "tn"};

bool makePatients(DbEngine& engine, const QString& location, QString& why)
{
    DbError error;
    if (!engine.create(location, DbTables::Patients, error))
        why = error.text;
    // Success is read from the error rather than from create's result; why is filled only when
    // create returns false.
    return !error.failed();
}

// Every property set to a value of its own, so a column written or read in the wrong place shows.
void fillEveryProperty(Class_Person& person)
{
    person.setRec_ChtNo(QStringLiteral("C-1"));
    person.setRec_Ymd(QStringLiteral("20040301"));
    person.setRec_Name(QStringLiteral("홍길동"));
    person.setRec_Id(QStringLiteral("8001011234567"));
    person.setRec_Tel(QStringLiteral("02-123-4567"));
    person.setRec_Post(QStringLiteral("135080"));
    person.setRec_Addr1(QStringLiteral("서울시 강남구"));
    person.setRec_Addr2(QStringLiteral("역삼동 1-1"));
    person.setRec_Mv(QStringLiteral("mv text"));
    person.setRec_Mm(QStringLiteral("mm text"));
    person.setRec_Pid(QStringLiteral("5001011234567"));
    for (int n = 1; n <= 5; ++n) {
        const QString s = QString::number(n);
        // Each numeric group has its own range (11-15, 21-25, 31-35, -1 to -5), so a value swapped
        // between columns or entries fails the comparison.
        person.setRec_Gb(n, qint16(10 + n));
        person.setRec_JoHap_Ymd(n, QStringLiteral("2004030") + s);
        person.setRec_JoHap_Code(n, QStringLiteral("code") + s);
        person.setRec_JoHap_Name(n, QStringLiteral("조합") + s);
        person.setRec_JoHap_Id(n, QStringLiteral("id") + s);
        person.setRec_JoHap_PNm(n, QStringLiteral("피보험") + s);
        person.setRec_JoHap_Fm(n, qint16(20 + n));
        person.setRec_JoHap_Br(n, qint16(30 + n));
        person.setRec_Tn(n, qint16(-n));
        person.setRec_Tt(n, QStringLiteral("tt") + s);
    }
}

} // namespace

class TestClassPerson : public QObject {
    Q_OBJECT

private slots:
    void everyColumnRoundTrips_data() { test::addBackendRows(); }
    void everyColumnRoundTrips();
    void newPatientStoresBlanksAndZeros_data() { test::addBackendRows(); }
    void newPatientStoresBlanksAndZeros();
    void storedTexts_data();
    void storedTexts();
    void nullColumnsOfAnotherProgram_data() { test::addBackendRows(); }
    void nullColumnsOfAnotherProgram();
    void findMissingLeavesProperties_data() { test::addBackendRows(); }
    void findMissingLeavesProperties();
    void deleteAndRetryQuestions_data() { test::addBackendRows(); }
    void deleteAndRetryQuestions();
    void twoWorkstationsAddingOnePatientMakeOneRow_data() { test::addBackendRows(); }
    void twoWorkstationsAddingOnePatientMakeOneRow();
};

void TestClassPerson::everyColumnRoundTrips()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    Class_Person writer(engine, asker);
    writer.setDbPath(db.location());
    writer.setFindItem(QStringLiteral("C-1"));
    fillEveryProperty(writer);
    // Insert writes every property of the filled record under chart number C-1.
    QVERIFY(writer.Insert());

    Class_Person reader(engine, asker);
    reader.setDbPath(db.location());
    reader.setFindItem(QStringLiteral("C-1"));
    reader.Find();
    QVERIFY(reader.Finded());
    // The expected values come from a second record filled the same way and not from literals,
    // because setters may reshape a value, as tt5 does.
    Class_Person expected(engine, asker);
    fillEveryProperty(expected);
    QCOMPARE(reader.Rec_ChtNo(), expected.Rec_ChtNo());
    QCOMPARE(reader.Rec_Ymd(), expected.Rec_Ymd());
    QCOMPARE(reader.Rec_Name(), expected.Rec_Name());
    QCOMPARE(reader.Rec_Id(), expected.Rec_Id());
    QCOMPARE(reader.Rec_Tel(), expected.Rec_Tel());
    QCOMPARE(reader.Rec_Post(), expected.Rec_Post());
    QCOMPARE(reader.Rec_Addr1(), expected.Rec_Addr1());
    QCOMPARE(reader.Rec_Addr2(), expected.Rec_Addr2());
    QCOMPARE(reader.Rec_Mv(), expected.Rec_Mv());
    QCOMPARE(reader.Rec_Mm(), expected.Rec_Mm());
    QCOMPARE(reader.Rec_Pid(), expected.Rec_Pid());
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(reader.Rec_Gb(n), expected.Rec_Gb(n));
        QCOMPARE(reader.Rec_JoHap_Ymd(n), expected.Rec_JoHap_Ymd(n));
        QCOMPARE(reader.Rec_JoHap_Code(n), expected.Rec_JoHap_Code(n));
        QCOMPARE(reader.Rec_JoHap_Name(n), expected.Rec_JoHap_Name(n));
        QCOMPARE(reader.Rec_JoHap_Id(n), expected.Rec_JoHap_Id(n));
        QCOMPARE(reader.Rec_JoHap_PNm(n), expected.Rec_JoHap_PNm(n));
        QCOMPARE(reader.Rec_JoHap_Fm(n), expected.Rec_JoHap_Fm(n));
        QCOMPARE(reader.Rec_JoHap_Br(n), expected.Rec_JoHap_Br(n));
        QCOMPARE(reader.Rec_Tn(n), expected.Rec_Tn(n));
        QCOMPARE(reader.Rec_Tt(n), expected.Rec_Tt(n));
    }
    // The columns hold what their names say, as the chart system reads them.
    OtherProgram other(db.location());
    QCOMPARE(other.value(QStringLiteral("select nm from person where code = 'C-1'")).toString(),
             QStringLiteral("홍길동"));
    QCOMPARE(other.value(QStringLiteral("select pnm5 from person")).toString(), QStringLiteral("피보험5"));
    // jhbr3 holds 33, which is 30 plus the entry number 3, so the entries are not shifted.
    QCOMPARE(other.value(QStringLiteral("select jhbr3 from person")).toInt(), 33);
    // tt5 is stored right-aligned to ten characters, while the record itself reads back "tt5".
    QCOMPARE(other.value(QStringLiteral("select tt5 from person")).toString(), QStringLiteral("       tt5"));
}

void TestClassPerson::newPatientStoresBlanksAndZeros()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    // The filing dialog's road: not found, so Clear, chart number and name, Insert.
    Class_Person person(engine, asker);
    person.setDbPath(db.location());
    person.setFindItem(QStringLiteral("777"));
    person.Find();
    QVERIFY(!person.Finded());
    // Clear follows the failed Find so the new row starts from blanks and zeros rather than from
    // whatever properties were left.
    person.Clear();
    person.setRec_ChtNo(QStringLiteral("777"));
    person.setRec_Name(QStringLiteral("김영희"));
    QVERIFY(person.Insert());

    OtherProgram other(db.location());
    QCOMPARE(other.value(QStringLiteral("select count(*) from person")).toInt(), 1);
    QCOMPARE(other.value(QStringLiteral("select code from person")).toString(), QStringLiteral("777"));
    QCOMPARE(other.value(QStringLiteral("select nm from person")).toString(), QStringLiteral("김영희"));
    // Every text column not set here is stored as a single blank.
    for (const QString& column : singleTextColumns)
        QCOMPARE(other.value(QStringLiteral("select %1 from person").arg(column)).toString(), QStringLiteral(" "));
    for (int n = 1; n <= 5; ++n) {
        for (const QString& column : entryTextColumns) {
            QCOMPARE(other.value(QStringLiteral("select %1%2 from person").arg(column).arg(n)).toString(),
                     QStringLiteral(" "));
        }
        for (const QString& column : entryNumberColumns) {
            const QVariant value = other.value(QStringLiteral("select %1%2 from person").arg(column).arg(n));
            // The numeric columns must hold an actual 0, not a null that converts to 0.
            QVERIFY(!value.isNull());
            QCOMPARE(value.toInt(), 0);
        }
    }
}

void TestClassPerson::storedTexts_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    for (const Backend backend : test::allBackends()) {
        // tt5 pads a short value on the left with blanks up to ten characters.
        QTest::newRow(test::rowTag(backend, "tt5 right-aligned"))
            << backend << "tt5" << "AB" << "        AB" << "AB";
        // The value is trimmed to "ABCDEFGHIJKL", twelve characters, and the last ten,
        // "CDEFGHIJKL", are kept.
        QTest::newRow(test::rowTag(backend, "tt5 keeps last 10 characters"))
            << backend << "tt5" << " ABCDEFGHIJKL " << "CDEFGHIJKL" << "CDEFGHIJKL";
        // Eleven Hangul characters keep their last ten, so tt5 counts characters rather than
        // bytes.
        QTest::newRow(test::rowTag(backend, "tt5 counts characters, not bytes"))
            << backend << "tt5" << "가나다라마바사아자차카" << "나다라마바사아자차카" << "나다라마바사아자차카";
        QTest::newRow(test::rowTag(backend, "tt1 left as is")) << backend << "tt1" << "AB" << "AB" << "AB";
        // tt4 is cut to ten bytes: six Hangul become five, which means the length is counted as
        // two bytes for each of these characters.
        QTest::newRow(test::rowTag(backend, "tt4 cut to 10 bytes"))
            << backend << "tt4" << "가나다라마바" << "가나다라마" << "가나다라마";
        QTest::newRow(test::rowTag(backend, "name of seven Hangul keeps six"))
            << backend << "nm" << "가나다라마바사" << "가나다라마바" << "가나다라마바";
        // An empty name is stored as one blank but reads back empty.
        QTest::newRow(test::rowTag(backend, "empty name one blank")) << backend << "nm" << "" << " " << "";
        // A quote and a percent sign are stored literally and are not taken as SQL syntax.
        QTest::newRow(test::rowTag(backend, "name with apostrophe"))
            << backend << "nm" << "O'Hara_50%" << "O'Hara_50%" << "O'Hara_50%";
        QTest::newRow(test::rowTag(backend, "postcode cut to 6"))
            << backend << "post" << "1350801" << "135080" << "135080";
    }
}

void TestClassPerson::storedTexts()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    Class_Person person(engine, asker);
    person.setDbPath(db.location());
    person.setFindItem(QStringLiteral("1"));
    person.setRec_ChtNo(QStringLiteral("1"));
    // Maps the column name of the row to its setter; any name not listed, here only nm, goes to
    // the name.
    const auto set = [&](Class_Person& p, const QString& v) {
        if (column == QLatin1String("tt5"))
            p.setRec_Tt(5, v);
        else if (column == QLatin1String("tt1"))
            p.setRec_Tt(1, v);
        else if (column == QLatin1String("tt4"))
            p.setRec_Tt(4, v);
        else if (column == QLatin1String("post"))
            p.setRec_Post(v);
        else
            p.setRec_Name(v);
    };
    const auto get = [&](const Class_Person& p) {
        if (column == QLatin1String("tt5"))
            return p.Rec_Tt(5);
        if (column == QLatin1String("tt1"))
            return p.Rec_Tt(1);
        if (column == QLatin1String("tt4"))
            return p.Rec_Tt(4);
        if (column == QLatin1String("post"))
            return p.Rec_Post();
        return p.Rec_Name();
    };
    set(person, value);
    // The read value is checked before Insert, so the setter itself already trims, cuts or aligns
    // the value.
    QCOMPARE(get(person), read);
    QVERIFY(person.Insert());

    OtherProgram other(db.location());
    // The raw column, padding included, is compared with the stored form, then a fresh reader must
    // get the read form back.
    QCOMPARE(other.value(QStringLiteral("select %1 from person").arg(column)).toString(), stored);
    Class_Person reader(engine, asker);
    reader.setDbPath(db.location());
    reader.setFindItem(QStringLiteral("1"));
    reader.Find();
    QVERIFY(reader.Finded());
    QCOMPARE(get(reader), read);
}

void TestClassPerson::nullColumnsOfAnotherProgram()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    OtherProgram other(db.location());
    // Only the chart number is set, so every other column of this row is null.
    QVERIFY(other.exec(QStringLiteral("insert into person (code) values ('N1')")));

    // Read and written back unchanged: null texts come back as one blank, except tt1 to tt5,
    // which come back empty; null numbers as 0.
    Class_Person person(engine, asker);
    person.setDbPath(db.location());
    person.setFindItem(QStringLiteral("N1"));
    person.Find();
    QVERIFY(person.Finded());
    // A null name reads as an empty string and a null number as 0.
    QCOMPARE(person.Rec_Name(), QString());
    QCOMPARE(person.Rec_Gb(1), qint16(0));
    QVERIFY(person.Insert());
    // Insert on a chart number that already exists leaves one row rather than adding a second.
    QCOMPARE(other.value(QStringLiteral("select count(*) from person")).toInt(), 1);
    QCOMPARE(other.value(QStringLiteral("select nm from person")).toString(), QStringLiteral(" "));
    QCOMPARE(other.value(QStringLiteral("select jhnm2 from person")).toString(), QStringLiteral(" "));
    QCOMPARE(other.value(QStringLiteral("select gb1 from person")).toInt(), 0);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(other.value(QStringLiteral("select tt%1 from person").arg(n)).toString(), QString());
}

void TestClassPerson::findMissingLeavesProperties()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    Class_Person person(engine, asker);
    person.setDbPath(db.location());
    // Every property is filled before the failed Find so that the test can see they are left
    // unchanged.
    fillEveryProperty(person);
    person.setFindItem(QStringLiteral("nobody"));
    person.Find();
    QVERIFY(!person.Finded());
    QCOMPARE(person.ErrCode(), 0);
    QCOMPARE(person.Rec_Name(), QStringLiteral("홍길동"));
    QCOMPARE(person.Rec_JoHap_PNm(5), QStringLiteral("피보험5"));
    QCOMPARE(person.Rec_Tt(5), QStringLiteral("tt5"));
    // A plain miss is not an error: ErrCode stays 0 and no question is asked.
    QVERIFY(asker.questions().isEmpty());
}

void TestClassPerson::deleteAndRetryQuestions()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    Class_Person person(engine, asker);
    person.setDbPath(db.location());
    for (const QString& chart : {QStringLiteral("1"), QStringLiteral("2")}) {
        // Clear runs before each chart so the second row does not carry values over from the
        // first.
        person.Clear();
        person.setFindItem(chart);
        person.setRec_ChtNo(chart);
        QVERIFY(person.Insert());
    }
    person.setFindItem(QStringLiteral("1"));
    QVERIFY(person.Delete());
    person.setFindItem(QStringLiteral("not there"));
    // Deleting a chart number that is not there still succeeds and asks nothing.
    QVERIFY(person.Delete());
    QVERIFY(asker.questions().isEmpty());
    OtherProgram other(db.location());
    QCOMPARE(other.column(QStringLiteral("select code from person")), QVariantList{"2"});

    // With the table gone, every Insert and Delete that follows fails inside the database.
    QVERIFY(other.exec(QStringLiteral("drop table person")));
    struct Attempt {
        bool insert;
        QString title;
        QString text;
    };
    const QList<Attempt> attempts{
        {true, QStringLiteral("저장에러"), QStringLiteral(" 신상자료를 저장하지 못하였습니다. 다시 저장 할까요?")},
        {false, QStringLiteral("삭제에러"), QStringLiteral(" 신상을 삭제하지 못하였습니다. 다시 삭제할까요?")},
    };
    for (const Attempt& attempt : attempts) {
        asker.clear();
        // Yes to the first question makes the record retry, and No to the second makes it give up,
        // so each attempt asks exactly two questions and then returns false.
        asker.queueAnswer(AskAnswer::Yes);
        asker.queueAnswer(AskAnswer::No);
        person.setFindItem(QStringLiteral("2"));
        QVERIFY(!(attempt.insert ? person.Insert() : person.Delete()));
        QCOMPARE(asker.questions().size(), 2);
        QVERIFY(person.ErrCode() != 0);
        // A failed Insert must still allow RollBack_Db to succeed afterward.
        if (attempt.insert)
            QVERIFY(person.RollBack_Db());
        for (const Question& question : asker.questions()) {
            QCOMPARE(question.title, attempt.title);
            // The question text is the error number and error text on one line, followed by the
            // attempt's own message.
            QCOMPARE(question.text, QStringLiteral("에러번호: %1 내용: %2\n").arg(person.ErrCode()).arg(person.ErrText())
                                        + attempt.text);
            QCOMPARE(question.icon, AskIcon::Warning);
            QCOMPARE(question.buttons, AskButtons::YesNo);
        }
    }
}

// Two workstations, each with its own engine and connections, add the same new patients in the
// same order at the same moment, as two filing dialogs of one clinic would.
void TestClassPerson::twoWorkstationsAddingOnePatientMakeOneRow()
{
    ORTIVUE_FRESH_DATABASE(db);
    {
        // The engine that creates the tables is destroyed at the end of this block, before any
        // workstation thread starts.
        DbEngine engine;
        QString why;
        QVERIFY2(makePatients(engine, db.location(), why), qPrintable(why));
    }
    constexpr int patients = 40;
    constexpr int workstations = 2;
    // A patient the practice's own program entered already must be left as it is.
    OtherProgram other(db.location());
    // N7 already exists, so of the 40 chart numbers N0 to N39 only 39 can be added.
    QVERIFY(other.exec(QStringLiteral("insert into person (code, nm, tel) values ('N7', '기존', '02-1')")));

    // Each thread waits on the latch, so both begin their inserts at the same moment.
    std::latch start(workstations);
    // Each thread writes only its own slot, and the slots are read only after join.
    std::array<int, workstations> added{};
    std::array<int, workstations> questions{};
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w) {
        threads.emplace_back([&, w] {
            DbEngine engine;
            ScriptedAsker asker;
            start.arrive_and_wait();
            for (int n = 0; n < patients; ++n) {
                Class_Person person(engine, asker);
                person.setDbPath(db.location());
                person.setFindItem(QStringLiteral("N%1").arg(n));
                person.setRec_ChtNo(person.FindItem());
                person.setRec_Name(QStringLiteral("환자%1").arg(w));
                // A call counts as an addition only when it succeeded and the patient was not
                // found first, that is, when this workstation created the row.
                if (person.InsertWhenMissing() && !person.Finded())
                    ++added[w];
            }
            questions[w] = int(asker.questions().size());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    QCOMPARE(questions, (std::array<int, workstations>{}));
    // Together the workstations added exactly 39 patients, so no chart number was added twice and
    // none was lost.
    QCOMPARE(added[0] + added[1], patients - 1);
    QCOMPARE(other.value(QStringLiteral("select count(*) from person")).toInt(), patients);
    // The distinct count equal to the row count rules out duplicate rows made by the race.
    QCOMPARE(other.value(QStringLiteral("select count(distinct code) from person")).toInt(), patients);
    // The existing patient's telephone number is untouched, so InsertWhenMissing did not overwrite
    // a row it found.
    QCOMPARE(other.value(QStringLiteral("select tel from person where code = 'N7'")).toString(), QStringLiteral("02-1"));
}

QTEST_GUILESS_MAIN(TestClassPerson)
#include "tst_class_person.moc"
