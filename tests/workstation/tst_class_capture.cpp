/*
 * Checks Class_Capture, the record class for the capture register, together with the free
 * functions PicNo_Max and Title_List_Fill, on each backend listed by test::allBackends. Each test
 * makes a fresh register through DbEngine, fills rows through OtherProgram as another program
 * would, then drives a record with setDbPath, Clear, setFindItem and the setters before Insert,
 * Find or Delete. Results are read through the getters or by querying the register directly.
 * Picture keys are ymd^chart^picno, title rows start with +, - or / and carry tn1 1, 2 or 3, and
 * links such as "77.200403011" carry tn1 0. ScriptedAsker records every question, so each test can
 * check which failures reach the user, and it replays queued Yes or No answers.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "records/CaptureModule.h"
#include "workstation/Class_Capture.h"
#include "support/TestDatabase.h"

#include <QtTest/QTest>

using namespace ortivue;
using ortivue::test::Backend;
using ortivue::test::OtherProgram;
using ortivue::test::TestDatabase;

namespace {

// One capture row as another program writes it; in the test data tn1 is 0 for pictures and links
// and 1 to 3 for title rows.
struct PictureRow {
    QString key;
    QString code;
    QString ymd;
    int picno;
    int tn1;
};

// A register made by the engine, filled with rows written by another program.
bool makeRegister(DbEngine& engine, const QString& location, const QList<PictureRow>& rows, QString& why)
{
    DbError error;
    // When the register cannot be created, why gets the engine's error text and nothing is
    // inserted.
    if (!engine.create(location, DbTables::Register, error)) {
        why = error.text;
        return false;
    }
    OtherProgram other(location);
    for (const PictureRow& row : rows) {
        // Rows go in one at a time with tn3 fixed at 9; the first failing insert stops the loop
        // and leaves the other program's last error in why.
        if (!other.exec(QStringLiteral("insert into capture (\"key\", code, ymd, picno, tn1, tn3) values (?, ?, ?, ?, ?, 9)"),
                        {row.key, row.code, row.ymd, row.picno, row.tn1})) {
            why = other.lastError();
            return false;
        }
    }
    return true;
}

void fillPicture(Class_Capture& record, const QString& location, const QString& chartNo, const QString& ymd, int picNo)
{
    // Builds the key from its parts, e.g. 20040301, 1234 and 3 give 20040301^1234^3, and the
    // picture name 200403013.
    const QString key = ymd + u'^' + chartNo + u'^' + QString::number(picNo);
    record.setDbPath(location);
    // Clear comes after setDbPath and before the setters, so nothing from an earlier picture in
    // the same record leaks into this one.
    record.Clear();
    record.setFindItem(key);
    record.setRec_Key(key);
    record.setRec_Code(chartNo);
    record.setRec_Ymd(ymd);
    record.setRec_PicNo(qint16(picNo));
    record.setRec_PicNm(ymd + QString::number(picNo));
    // The memo holds Hangul, an apostrophe and a percent sign, so quoting and wildcard handling
    // are exercised on every insert.
    record.setRec_PicMm(QStringLiteral("치아 우식, 'occlusal' 50%"));
    record.setRec_Tn(3, 9);
    record.setRec_Tt(1, QStringLiteral("교정"));
    record.setRec_Tt(2, QStringLiteral("초진"));
    record.setRec_Tt(3, QStringLiteral("홍길동"));
}

} // namespace

class TestClassCapture : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot that calls test::addBackendRows runs its test once per backend.
    void insertThenFindReadsEveryColumn_data() { test::addBackendRows(); }
    void insertThenFindReadsEveryColumn();
    void insertReplacesRowWithSameKey_data() { test::addBackendRows(); }
    void insertReplacesRowWithSameKey();
    void deleteRemovesOnlyItsRowAndMissingKeyIsSilent_data() { test::addBackendRows(); }
    void deleteRemovesOnlyItsRowAndMissingKeyIsSilent();
    void findMissingKeyLeavesProperties_data() { test::addBackendRows(); }
    void findMissingKeyLeavesProperties();
    void nullColumnsReadEmpty_data() { test::addBackendRows(); }
    void nullColumnsReadEmpty();
    void findShowsWhyRegisterCannotBeOpened_data() { test::addBackendRows(); }
    void findShowsWhyRegisterCannotBeOpened();
    void widthLimitedTexts_data();
    void widthLimitedTexts();
    void awkwardTextsStoredAndFoundExactly_data();
    void awkwardTextsStoredAndFoundExactly();
    void picNoMax_data();
    void picNoMax();
    void picNoMaxFailsVisibly_data() { test::addBackendRows(); }
    void picNoMaxFailsVisibly();
    void titleListFill_data() { test::addBackendRows(); }
    void titleListFill();
    void failedWriteAsksToRetry_data();
    void failedWriteAsksToRetry();
};

void TestClassCapture::insertThenFindReadsEveryColumn()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    Class_Capture writer(engine, asker);
    fillPicture(writer, db.location(), QStringLiteral("1234"), QStringLiteral("20040301"), 3);
    // tn1 0 keeps this a picture row; tn2 4 checks that a second small number survives the round
    // trip.
    writer.setRec_Tn(1, 0);
    writer.setRec_Tn(2, 4);
    QVERIFY(writer.Insert());
    QCOMPARE(writer.ErrCode(), 0);
    // The test expects RollBack_Db to report false once Insert has succeeded.
    QVERIFY(!writer.RollBack_Db());

    // A second record reads the row, so nothing cached in the writer can stand in for what was
    // stored.
    Class_Capture reader(engine, asker);
    reader.setDbPath(db.location());
    reader.Clear();
    reader.setFindItem(QStringLiteral("20040301^1234^3"));
    reader.Find();
    QVERIFY(reader.Finded());
    QCOMPARE(reader.Rec_Key(), QStringLiteral("20040301^1234^3"));
    QCOMPARE(reader.Rec_Code(), QStringLiteral("1234"));
    QCOMPARE(reader.Rec_Ymd(), QStringLiteral("20040301"));
    QCOMPARE(reader.Rec_PicNo(), qint16(3));
    QCOMPARE(reader.Rec_PicNm(), QStringLiteral("200403013"));
    QCOMPARE(reader.Rec_PicMm(), QStringLiteral("치아 우식, 'occlusal' 50%"));
    QCOMPARE(reader.Rec_Tn(1), qint16(0));
    QCOMPARE(reader.Rec_Tn(2), qint16(4));
    QCOMPARE(reader.Rec_Tn(3), qint16(9));
    QCOMPARE(reader.Rec_Tt(1), QStringLiteral("교정"));
    QCOMPARE(reader.Rec_Tt(2), QStringLiteral("초진"));
    QCOMPARE(reader.Rec_Tt(3), QStringLiteral("홍길동"));
    QVERIFY(asker.questions().isEmpty());
}

void TestClassCapture::insertReplacesRowWithSameKey()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    Class_Capture record(engine, asker);
    fillPicture(record, db.location(), QStringLiteral("1234"), QStringLiteral("20040301"), 1);
    QVERIFY(record.Insert());
    // Insert with an unchanged key replaces the stored row instead of adding one, as the count of
    // 1 and the new memo and title below show.
    record.setRec_PicMm(QStringLiteral("second memo"));
    record.setRec_Tt(2, QStringLiteral("재진"));
    QVERIFY(record.Insert());

    OtherProgram other(db.location());
    QCOMPARE(other.value(QStringLiteral("select count(*) from capture")).toInt(), 1);
    QCOMPARE(other.value(QStringLiteral("select picmm from capture where \"key\" = '20040301^1234^1'")).toString(),
             QStringLiteral("second memo"));
    QCOMPARE(other.value(QStringLiteral("select tt2 from capture")).toString(), QStringLiteral("재진"));
}

void TestClassCapture::deleteRemovesOnlyItsRowAndMissingKeyIsSilent()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(),
                          {{"20040301^77^1", "77", "20040301", 1, 0}, {"20040301^77^2", "77", "20040301", 2, 0}}, why),
             qPrintable(why));
    Class_Capture record(engine, asker);
    record.setDbPath(db.location());
    // The same key twice, then a key that never existed: each Delete returns true with ErrCode 0
    // and asks nothing, so deleting nothing is not an error.
    for (const QString& key : {QStringLiteral("20040301^77^1"), QStringLiteral("20040301^77^1"),
                               QStringLiteral("no such key")}) {
        record.Clear();
        record.setFindItem(key);
        QVERIFY(record.Delete());
        QCOMPARE(record.ErrCode(), 0);
    }
    QVERIFY(asker.questions().isEmpty());
    OtherProgram other(db.location());
    // Only the row that was never named survives.
    QCOMPARE(other.column(QStringLiteral("select \"key\" from capture")), QVariantList{"20040301^77^2"});
}

void TestClassCapture::findMissingKeyLeavesProperties()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    Class_Capture record(engine, asker);
    fillPicture(record, db.location(), QStringLiteral("1234"), QStringLiteral("20040301"), 1);
    QVERIFY(record.Insert());
    record.Find();
    QVERIFY(record.Finded());

    // Find on a missing key clears Finded but leaves every property from the earlier find in
    // place, with ErrCode still 0.
    record.setFindItem(QStringLiteral("20040301^1234^2"));
    record.Find();
    QVERIFY(!record.Finded());
    QCOMPARE(record.ErrCode(), 0);
    QCOMPARE(record.Rec_Key(), QStringLiteral("20040301^1234^1"));
    QCOMPARE(record.Rec_PicNo(), qint16(1));
    QCOMPARE(record.Rec_Tt(3), QStringLiteral("홍길동"));
    QVERIFY(asker.questions().isEmpty());
}

void TestClassCapture::nullColumnsReadEmpty()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    {
        OtherProgram other(db.location());
        // A row with only the key set, so every other column is null.
        QVERIFY(other.exec(QStringLiteral("insert into capture (\"key\") values ('bare')")));
    }
    Class_Capture record(engine, asker);
    record.setDbPath(db.location());
    record.Clear();
    // Values set before Find are overwritten: a null text reads as an empty string and a null
    // number as 0.
    record.setRec_PicMm(QStringLiteral("left over"));
    record.setRec_PicNo(5);
    record.setFindItem(QStringLiteral("bare"));
    record.Find();
    QVERIFY(record.Finded());
    QCOMPARE(record.Rec_PicMm(), QString());
    QCOMPARE(record.Rec_Code(), QString());
    QCOMPARE(record.Rec_Tt(1), QString());
    QCOMPARE(record.Rec_PicNo(), qint16(0));
    QCOMPARE(record.Rec_Tn(1), qint16(0));
}

void TestClassCapture::findShowsWhyRegisterCannotBeOpened()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    Class_Capture record(engine, asker);
    // A register that was never created makes Find fail with NotFound and show one Ok message
    // whose text is exactly ErrText.
    record.setDbPath(db.location() + QStringLiteral("_missing"));
    record.Clear();
    record.setFindItem(QStringLiteral("any"));
    record.Find();
    QVERIFY(!record.Finded());
    QCOMPARE(record.ErrCode(), DbErrorNumber::NotFound);
    QCOMPARE(asker.questions().size(), 1);
    QCOMPARE(asker.questions().first().text, record.ErrText());
    QCOMPARE(asker.questions().first().buttons, AskButtons::Ok);
}

void TestClassCapture::widthLimitedTexts_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    for (const Backend backend : test::allBackends()) {
        // Hangul counts as two bytes here, so nine letters plus 가 make 11; the column cannot hold
        // all of it, and the whole character is dropped instead of being split.
        QTest::newRow(test::rowTag(backend, "picnm 11 bytes ending in Hangul keeps 9"))
            << backend << "picnm" << "abcdefghi가" << "abcdefghi" << "abcdefghi";
        // An empty or blank code is stored as a single blank but read back empty, so stored and
        // read values differ.
        QTest::newRow(test::rowTag(backend, "empty code stores one blank"))
            << backend << "code" << "" << " " << "";
        QTest::newRow(test::rowTag(backend, "blank code stores one blank"))
            << backend << "code" << "   " << " " << "";
        // Codes are trimmed before they are stored.
        QTest::newRow(test::rowTag(backend, "code trimmed")) << backend << "code" << "  77 " << "77" << "77";
        // Codes longer than 15 bytes are cut to their first 15.
        QTest::newRow(test::rowTag(backend, "code cut to 15 bytes"))
            << backend << "code" << "1234567890123456789" << "123456789012345" << "123456789012345";
        // Six two-byte letters make 12 bytes; five of them, 10 bytes, fit.
        QTest::newRow(test::rowTag(backend, "title of six Hangul keeps five"))
            << backend << "tt1" << "가나다라마바" << "가나다라마" << "가나다라마";
        // The memo has no width limit: 300 x's between blanks are trimmed but not shortened.
        QTest::newRow(test::rowTag(backend, "memo trimmed, not cut"))
            << backend << "picmm" << QString(" %1 ").arg(QString(300, u'x')) << QString(300, u'x') << QString(300, u'x');
        QTest::newRow(test::rowTag(backend, "empty memo stores one blank")) << backend << "picmm" << "" << " " << "";
    }
}

void TestClassCapture::widthLimitedTexts()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    Class_Capture record(engine, asker);
    fillPicture(record, db.location(), QStringLiteral("1234"), QStringLiteral("20040301"), 1);
    if (column == QLatin1String("picnm"))
        record.setRec_PicNm(value);
    else if (column == QLatin1String("code"))
        record.setRec_Code(value);
    else if (column == QLatin1String("tt1"))
        record.setRec_Tt(1, value);
    else
        record.setRec_PicMm(value);
    QVERIFY(record.Insert());

    OtherProgram other(db.location());
    // The raw column shows what was stored; the reader below shows what the record turns it into.
    QCOMPARE(other.value(QStringLiteral("select %1 from capture").arg(column)).toString(), stored);
    Class_Capture reader(engine, asker);
    reader.setDbPath(db.location());
    // The reader reuses the writer's FindItem, the key that fillPicture set.
    reader.setFindItem(record.FindItem());
    reader.Find();
    QVERIFY(reader.Finded());
    const QString readBack = column == QLatin1String("picnm") ? reader.Rec_PicNm()
        : column == QLatin1String("code")                     ? reader.Rec_Code()
        : column == QLatin1String("tt1")                      ? reader.Rec_Tt(1)
                                                              : reader.Rec_PicMm();
    QCOMPARE(readBack, read);
}

void TestClassCapture::awkwardTextsStoredAndFoundExactly_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lookalike");
    for (const Backend backend : test::allBackends()) {
        // Each look-alike is a chart number that a LIKE pattern or broken quoting could confuse
        // with the text: % and _ are wildcards, and an apostrophe or semicolon would break an
        // unquoted statement.
        QTest::newRow(test::rowTag(backend, "apostrophe")) << backend << "O'Neil" << "ONeil";
        QTest::newRow(test::rowTag(backend, "percent")) << backend << "50%" << "50x";
        QTest::newRow(test::rowTag(backend, "underscore")) << backend << "A_1" << "AB1";
        QTest::newRow(test::rowTag(backend, "quote and semicolon")) << backend << "x';--" << "x";
        QTest::newRow(test::rowTag(backend, "hangul with apostrophe")) << backend << "김'철" << "김철";
    }
}

void TestClassCapture::awkwardTextsStoredAndFoundExactly()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(QString, text);
    QFETCH(QString, lookalike);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    const QString ymd = QStringLiteral("20040301");
    Class_Capture record(engine, asker);
    // The text as chart number, patient name and title of one picture; a look-alike chart
    // number has more pictures that a wildcard reading would wrongly count.
    fillPicture(record, db.location(), text, ymd, 2);
    record.setRec_Tt(2, text);
    record.setRec_Tt(3, text);
    QVERIFY(record.Insert());
    // Picture 5 goes under the look-alike, so a wildcard match on the text would report 5 instead
    // of 2.
    fillPicture(record, db.location(), lookalike, ymd, 5);
    QVERIFY(record.Insert());
    Class_Capture title(engine, asker);
    title.setDbPath(db.location());
    title.Clear();
    // A small-title row named by the text: its key starts with "-" and tn1 2 marks it as a small
    // title.
    title.setFindItem(u'-' + text);
    title.setRec_Key(u'-' + text);
    title.setRec_Tn(1, 2);
    QVERIFY(title.Insert());

    Class_Capture reader(engine, asker);
    reader.setDbPath(db.location());
    reader.setFindItem(ymd + u'^' + text + QStringLiteral("^2"));
    reader.Find();
    QVERIFY(reader.Finded());
    QCOMPARE(reader.Rec_Code(), text);
    QCOMPARE(reader.Rec_Tt(2), text);
    QCOMPARE(reader.Rec_Tt(3), text);

    DbError error;
    // Each chart number counts only its own pictures: the text gives 2 and the look-alike 5.
    QCOMPARE(PicNo_Max(engine, db.location(), text, ymd, error), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(PicNo_Max(engine, db.location(), lookalike, ymd, error), std::optional<QString>(QStringLiteral("5")));
    // Only the "-" row counts at level 2; picture rows whose titles hold the same text do not
    // appear.
    QCOMPARE(Title_List_Fill(engine, asker, db.location(), 2), QStringList{text});
    QVERIFY(asker.questions().isEmpty());
}

void TestClassCapture::picNoMax_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QList<PictureRow>>("rows");
    QTest::addColumn<QString>("expected");
    const QString d = QStringLiteral("20040301");
    for (const Backend backend : test::allBackends()) {
        // With no matching picture the result is "00", not "0".
        QTest::newRow(test::rowTag(backend, "empty register")) << backend << QList<PictureRow>{} << "00";
        // The highest is found by number, so 12 wins over 7 even though "7" sorts after "12" as
        // text.
        QTest::newRow(test::rowTag(backend, "pictures of the visit"))
            << backend
            << QList<PictureRow>{{d + "^77^1", "77", d, 1, 0}, {d + "^77^12", "77", d, 12, 0},
                                 {d + "^77^7", "77", d, 7, 0}}
            << "12";
        // Only the exact date and chart number count: another date, 770 and 7 are all ignored.
        QTest::newRow(test::rowTag(backend, "other dates and patients only"))
            << backend
            << QList<PictureRow>{{"20040302^77^9", "77", "20040302", 9, 0}, {d + "^770^8", "770", d, 8, 0},
                                 {d + "^7^6", "7", d, 6, 0}}
            << "00";
        // Title rows whose code happens to be the chart number (a small title named like it,
        // made under a large title of that name) never count.
        QTest::newRow(test::rowTag(backend, "title rows ignored"))
            << backend
            << QList<PictureRow>{{d + "^77^2", "77", d, 2, 0}, {"+77", "77", d, 40, 1}, {"-x", "77", d, 50, 2},
                                 {"/x", "77", d, 60, 3}}
            << "2";
        // A title link's code is the small title's name, so a link never has the chart number.
        QTest::newRow(test::rowTag(backend, "title links ignored"))
            << backend << QList<PictureRow>{{"77.200403011", "초진", d, 1, 0}} << "00";
    }
}

void TestClassCapture::picNoMax()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(QList<PictureRow>, rows);
    QFETCH(QString, expected);
    DbEngine engine;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), rows, why), qPrintable(why));
    DbError error;
    // The chart number is given with blanks, which are trimmed before matching.
    const auto highest = PicNo_Max(engine, db.location(), QStringLiteral(" 77 "), QStringLiteral("20040301"), error);
    // A value means success; on failure, error holds the reason.
    QVERIFY2(highest.has_value(), qPrintable(error.text));
    QCOMPARE(*highest, expected);
    QVERIFY(!error.failed());
}

void TestClassCapture::picNoMaxFailsVisibly()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    const QString ymd = QStringLiteral("20040301");
    // A missing register gives nullopt and error number NotFound instead of "00".
    QCOMPARE(PicNo_Max(engine, db.location() + QStringLiteral("_missing"), QStringLiteral("77"), ymd, error),
             std::nullopt);
    QCOMPARE(error.number, DbErrorNumber::NotFound);

    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    {
        OtherProgram other(db.location());
        // The register exists but its table is gone, so the query itself fails with a message.
        QVERIFY(other.exec(QStringLiteral("drop table capture")));
    }
    QCOMPARE(PicNo_Max(engine, db.location(), QStringLiteral("77"), ymd, error), std::nullopt);
    QVERIFY(error.failed());
    QVERIFY(!error.text.isEmpty());
}

void TestClassCapture::titleListFill()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(),
                          {{"+교정", " ", "20040301", 0, 1},
                           {"+보철 ", " ", "20040301", 0, 1},
                           {"-초진", "교정", "20040301", 0, 2},
                           {"/초진", " ", "20040301", 0, 3},
                           {"77.200403011", "초진", "20040301", 1, 0}},
                          why),
             qPrintable(why));
    // Level 1 lists the names of "+" rows, trimmed so that "보철 " reads as "보철"; the order is not
    // fixed, hence the sort.
    QStringList large = Title_List_Fill(engine, asker, db.location(), 1);
    large.sort();
    QCOMPARE(large, (QStringList{"교정", "보철"}));
    // Level 2 lists "-" rows only; the "/" row and the link are left out.
    QCOMPARE(Title_List_Fill(engine, asker, db.location(), 2), QStringList{"초진"});
    QVERIFY(asker.questions().isEmpty());

    // A register that cannot be opened gives an empty list and one question naming its path.
    QVERIFY(Title_List_Fill(engine, asker, db.location() + QStringLiteral("_missing"), 1).isEmpty());
    QCOMPARE(asker.questions().size(), 1);
    QVERIFY(asker.questions().first().text.contains(QLatin1String("_missing")));
}

void TestClassCapture::failedWriteAsksToRetry_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("locked");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "insert, table dropped")) << backend << true << false;
        QTest::newRow(test::rowTag(backend, "insert, database locked")) << backend << true << true;
        QTest::newRow(test::rowTag(backend, "delete, table dropped")) << backend << false << false;
        QTest::newRow(test::rowTag(backend, "delete, database locked")) << backend << false << true;
    }
}

void TestClassCapture::failedWriteAsksToRetry()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(bool, insert);
    QFETCH(bool, locked);
    DbEngine engine;
    // A short busy timeout keeps each wait for the other program's lock brief.
    engine.setBusyTimeoutMs(200);
    ScriptedAsker asker;
    QString why;
    QVERIFY2(makeRegister(engine, db.location(), {}, why), qPrintable(why));
    Class_Capture record(engine, asker);
    fillPicture(record, db.location(), QStringLiteral("77"), QStringLiteral("20040301"), 1);
    // The row exists before the failure, so Delete has something to remove and the rollback check
    // below has a value to read.
    QVERIFY(record.Insert());

    OtherProgram other(db.location());
    if (locked) {
        // The other program opens a transaction and holds a write lock: on SQLite through a delete
        // that matches no row, otherwise through an explicit exclusive table lock.
        QVERIFY(other.exec(QStringLiteral("begin")));
        QVERIFY(other.exec(backend == Backend::Sqlite ? QStringLiteral("delete from capture where tn1 = 99")
                                                      : QStringLiteral("lock table capture in access exclusive mode")));
    } else {
        // Without a lock, the table is dropped, so the write fails at once.
        QVERIFY(other.exec(QStringLiteral("drop table capture")));
    }

    // Yes retries after the first failure and No gives up after the second, so two questions are
    // asked and the call returns false.
    asker.queueAnswer(AskAnswer::Yes);
    asker.queueAnswer(AskAnswer::No);
    // The memo is changed so that any write that got through would show in the check below.
    record.setRec_PicMm(QStringLiteral("changed"));
    QVERIFY(!(insert ? record.Insert() : record.Delete()));

    QCOMPARE(asker.questions().size(), 2);
    // Each attempt waits for the other program's lock once, then gives up.
    QCOMPARE(engine.busyWaits(), locked && backend == Backend::Sqlite ? 2 : 0);
    QVERIFY(record.ErrCode() != 0);
    QVERIFY(!record.ErrText().isEmpty());
    // The question text is the error number and error text on one line, then the save or delete
    // prompt; the title, Warning icon and Yes/No buttons are checked on both questions.
    const QString expected = QStringLiteral("에러번호: %1 내용: %2\n").arg(record.ErrCode()).arg(record.ErrText())
                             + (insert ? QStringLiteral(" 화상자료를 저장하지 못하였습니다. 다시 저장 할까요?")
                                       : QStringLiteral(" 화상을 삭제하지 못하였습니다. 다시 삭제할까요?"));
    for (const Question& question : asker.questions()) {
        QCOMPARE(question.title, insert ? QStringLiteral("저장에러") : QStringLiteral("삭제에러"));
        QCOMPARE(question.text, expected);
        QCOMPARE(question.icon, AskIcon::Warning);
        QCOMPARE(question.buttons, AskButtons::YesNo);
    }
    if (locked) {
        // Ending the other program's transaction lets the check read the committed row.
        QVERIFY(other.exec(QStringLiteral("rollback")));
        // The row is as it was before the failed attempts.
        QCOMPARE(other.value(QStringLiteral("select picmm from capture")).toString(),
                 QStringLiteral("치아 우식, 'occlusal' 50%"));
    }
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestClassCapture)
#include "tst_class_capture.moc"
