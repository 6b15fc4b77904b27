/*
 * Checks tooth tags on captured pictures under the Qt test runner, with each test run once per
 * database backend. The first test follows one picture from an unfiled slot through filing by
 * PictureFiler, recall by loadVisitForEditing, refiling and edits through setSlotTeeth, and reads
 * the register's picture_tooth and picture_audit tables after each step. The second drives
 * ToothTags::replaceNow directly over a hand-made capture row and a table of steps. The third
 * seeds tags for several pictures and checks the hits from picturesOfTeeth and their order. The
 * helpers read the register through ClinicFixture, so each check sees only what the code under
 * test wrote.
 */
#include "teeth/ToothTags.h"
#include "capture/PictureFiler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "sharedslots/VisitEditLoad.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"
#include "teeth/SlotTeeth.h"
#include "teeth/ToothSearch.h"
#include "workstation/Class_Setup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// Chart number and visit date (yyyymmdd) shared by the tests; picture keys are built as
// ymd^chart^number, e.g. 20240315^777^1.
const QString kChartNo = QStringLiteral("777");
const QString kYmd = QStringLiteral("20240315");

// Compares file bytes by SHA-256 to tell whether refiling rewrote the picture; a file that cannot
// be opened yields an empty QByteArray instead of failing the test.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The query sorts the tags ascending, so comparisons with sorted lists like {11, 46} do not depend
// on insertion order; a key with no rows gives an empty list.
QList<int> storedTeeth(ClinicFixture& clinic, const QString& key)
{
    QList<int> teeth;
    const QVariantList rows = clinic.registerTable().column(
        QStringLiteral("select tooth from picture_tooth where picture_key = ? order by tooth"), {key});
    for (const QVariant& row : rows)
        teeth << row.toInt();
    return teeth;
}

// Counts 'teeth' audit rows for all pictures together, so a test with a single picture sees
// exactly one line per written change of tags.
int auditLines(ClinicFixture& clinic)
{
    return clinic.registerTable()
        .value(QStringLiteral("select count(*) from picture_audit where action = 'teeth'"))
        .toInt();
}

// Files every loaded slot for the fixed chart and date through a new PictureFiler, with the last
// two fields of the filing record empty, and reports true only when every slot was filed.
bool fileSlots(ClinicFixture& clinic, test::MemorySlots& captureSlots)
{
    Workstation& ws = clinic.workstation();
    PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
    return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
}

// A picture row of the register as a filed one looks, without its file.
bool addPictureRow(ClinicFixture& clinic, const QString& chartNo, const QString& ymd, int number)
{
    // The key is ymd^chart^number and the fifth value is ymd followed by the number, e.g.
    // 20240315, 777, 1 gives 20240315^777^1 and 202403151; the other columns get fixed filler
    // values.
    return clinic.registerTable().exec(
        QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                       "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ' ')"),
        {ymd + u'^' + chartNo + u'^' + QString::number(number), chartNo, ymd, number, ymd + QString::number(number)});
}

} // namespace

// Each test opens its own clinic through ORTIVUE_FRESH_CLINIC, so register counts start at zero;
// the _data slots supply one row per backend.
class ToothTagsTest : public QObject {
    Q_OBJECT
private slots:
    void tagsSurviveFilingRecallAndRefiling_data() { test::addBackendRows(); }
    void tagsSurviveFilingRecallAndRefiling();
    void eachChangeOfTagsWritesOneAuditLine_data() { test::addBackendRows(); }
    void eachChangeOfTagsWritesOneAuditLine();
    void searchByToothFindsExactlyTheTaggedPictures_data();
    void searchByToothFindsExactlyTheTaggedPictures();
};

// Audit counts build up across the steps, so each later expectation depends on the steps before
// it.
void ToothTagsTest::tagsSurviveFilingRecallAndRefiling()
{
    ORTIVUE_FRESH_CLINIC(clinic);
    Workstation& ws = clinic.workstation();
    test::MemorySlots captureSlots(ws.capture);
    // A detailed JPEG written to the clinic's data folder is loaded into slot 1 and marked as a
    // new picture there, so it counts as unfiled.
    const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
    QVERIFY(test::writeDetailedJpeg(source, QSize(320, 240)));
    captureSlots.loadSlotPictures({{1, source}});
    ws.capture.newPictureIn(1);

    // An unfiled picture keeps its teeth in its slot: nothing reaches the register yet.
    QString problem;
    // setSlotTeeth keeps sorted, unique numbers: {46, 11, 46} is held as {11, 46}.
    QVERIFY(setSlotTeeth(ws, 1, {46, 11, 46}, problem));
    QCOMPARE(ws.capture.teeth[1], (QList<int>{11, 46}));
    QCOMPARE(clinic.registerTable().value(QStringLiteral("select count(*) from picture_tooth")).toInt(), 0);

    // Filing writes the slot's tags under the key 20240315^777^1 and one audit line whose detail
    // goes from '-', meaning no tags, to the new list.
    QVERIFY(fileSlots(clinic, captureSlots));
    const QString key = kYmd + u'^' + kChartNo + QStringLiteral("^1");
    // The filed file is named chart.ymd followed by the picture number, here 777.202403151, inside
    // the picture folder.
    const QString path = QDir(clinic.pictureFolder()).filePath(kChartNo + u'.' + kYmd + u'1');
    QCOMPARE(storedTeeth(clinic, key), (QList<int>{11, 46}));
    QCOMPARE(auditLines(clinic), 1);
    QCOMPARE(clinic.registerTable()
                 .value(QStringLiteral("select detail from picture_audit where action = 'teeth'"))
                 .toString(),
             QStringLiteral("- -> 11, 46"));

    // Called back into emptied captureSlots, the picture brings its teeth.
    for (int slot = 0; slot < CaptureState::kSlots; ++slot)
        ws.capture.clearSlot(slot);
    loadVisitForEditing(ws, captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    QCOMPARE(ws.capture.teeth[1], (QList<int>{11, 46}));

    // Edited and filed again in place: the tags stay, and no tag line is written for them.
    const QByteArray before = hashOf(path);
    Picture edited = captureSlots.slotPicture(1);
    edited.mutableImage().fill(Qt::blue);
    captureSlots.setSlotPicture(1, edited);
    QVERIFY(fileSlots(clinic, captureSlots));
    QVERIFY(hashOf(path) != before);
    QCOMPARE(storedTeeth(clinic, key), (QList<int>{11, 46}));
    QCOMPARE(auditLines(clinic), 1);

    // A filed picture's tags change in the register at once.
    QVERIFY(setSlotTeeth(ws, 1, {11}, problem));
    QCOMPARE(storedTeeth(clinic, key), QList<int>{11});
    QCOMPARE(auditLines(clinic), 2);

    // A refused number changes nothing anywhere.
    QVERIFY(!setSlotTeeth(ws, 1, {11, 19}, problem));
    QVERIFY(problem.contains(QStringLiteral("\"19\"")));
    QCOMPARE(ws.capture.teeth[1], QList<int>{11});
    QCOMPARE(storedTeeth(clinic, key), QList<int>{11});
    QCOMPARE(auditLines(clinic), 2);

    // Called back and filed unchanged: the picture keeps its bytes and its one tag.
    const QByteArray edited_ = hashOf(path);
    // The visit is reloaded over the slots without clearing them first, and slot 1 comes back with
    // {11}.
    loadVisitForEditing(ws, captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    QCOMPARE(ws.capture.teeth[1], QList<int>{11});
    QVERIFY(fileSlots(clinic, captureSlots));
    QCOMPARE(hashOf(path), edited_);
    QCOMPARE(storedTeeth(clinic, key), QList<int>{11});
    QCOMPARE(auditLines(clinic), 2);
}

// Works without slots or filing, against a capture row inserted by hand; the expected audit counts
// in the step table are cumulative.
void ToothTagsTest::eachChangeOfTagsWritesOneAuditLine()
{
    ORTIVUE_FRESH_CLINIC(clinic);
    Workstation& ws = clinic.workstation();
    QVERIFY(addPictureRow(clinic, kChartNo, kYmd, 1));
    // The key, chart number and date match the row inserted just above.
    const TaggedPicture picture{kYmd + u'^' + kChartNo + QStringLiteral("^1"), kChartNo, kYmd};
    // The second field is checked at the end as the os_user column of the audit lines.
    const HistoryIdentity who{QStringLiteral("host"), QStringLiteral("user")};
    // Each step gives the tags requested, whether they are accepted, what picture_tooth then holds
    // in sorted order, the cumulative audit count, and the expected new detail or nullptr when no
    // line is added. The detail reads old -> new with '-' for none, e.g. {85} after {11, 21} gives
    // "11, 21 -> 85".
    const struct {
        QList<int> teeth;
        bool accepted;
        QList<int> stored;
        int lines;
        const char* detail;
    } steps[] = {
        {{21, 11}, true, {11, 21}, 1, "- -> 11, 21"},
        {{11, 21, 21}, true, {11, 21}, 1, nullptr}, // the same tags: nothing written
        {{85}, true, {85}, 2, "11, 21 -> 85"},
        {{85, 90}, false, {85}, 2, nullptr}, // refused before anything is written
        {{}, true, {}, 3, "85 -> -"},
    };
    for (const auto& step : steps) {
        DbError error;
        const bool accepted =
            ToothTags::replaceNow(ws.db(), clinic.registerLocation(), who, picture, step.teeth, error);
        QCOMPARE(accepted, step.accepted);
        // A refused call must put the refusal message into error.text.
        if (!accepted)
            QVERIFY(error.text.contains(QStringLiteral("올바른 치아 번호가 아닙니다")));
        QCOMPARE(storedTeeth(clinic, picture.key), step.stored);
        QCOMPARE(auditLines(clinic), step.lines);
        // column() returns every detail, so contains() finds this step's line among the earlier
        // ones.
        if (step.detail)
            QVERIFY(clinic.registerTable()
                        .column(QStringLiteral("select detail from picture_audit where action = 'teeth'"))
                        .contains(QString::fromUtf8(step.detail)));
    }
    // Every audit line here was written with the same who, so its os_user is "user".
    QCOMPARE(clinic.registerTable()
                 .value(QStringLiteral("select os_user from picture_audit where action = 'teeth'"))
                 .toString(),
             QStringLiteral("user"));
}

// Crosses every backend with every case. keys lists the expected hits in order, so each case also
// fixes the order picturesOfTeeth returns.
void ToothTagsTest::searchByToothFindsExactlyTheTaggedPictures_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("chartNo");
    QTest::addColumn<QList<int>>("teeth");
    QTest::addColumn<QStringList>("keys");
    // The expected keys follow the seeded pictures: newest date first, and within one date the
    // higher picture number first (20220105^100^2 before ^1). A picture tagged with both chosen
    // teeth appears once. The 20210101 picture never appears, and an empty or refused choice finds
    // nothing.
    const struct {
        const char* name;
        const char* chartNo;
        QList<int> teeth;
        QStringList keys;
    } cases[] = {
        {"one tooth over two visits", "100", {16}, {"20220105^100^2", "20220105^100^1"}},
        {"newest visit first", "100", {46}, {"20230710^100^1", "20220105^100^2"}},
        {"either of two teeth, each picture once",
         "100",
         {16, 46},
         {"20230710^100^1", "20220105^100^2", "20220105^100^1"}},
        {"both teeth of one picture", "100", {21, 11}, {"20240301^100^1"}},
        {"deciduous tooth", "100", {55}, {"20240301^100^3"}},
        {"untagged tooth", "100", {17}, {}},
        {"no tooth chosen", "100", {}, {}},
        {"invalid number finds nothing", "100", {19}, {}},
        {"another patient's tooth", "200", {16}, {"20240301^200^1"}},
        {"patient without tags", "300", {16}, {}},
    };
    // The row tag joins backend and case name, so every row is distinct.
    for (Backend backend : test::allBackends())
        for (const auto& row : cases)
            QTest::newRow(test::rowTag(backend, row.name))
                << backend << QString::fromLatin1(row.chartNo) << row.teeth << row.keys;
}

// Seeds eight pictures' tags in the register, searches once, and checks each hit's fields and the
// ordered list of keys.
void ToothTagsTest::searchByToothFindsExactlyTheTaggedPictures()
{
    QFETCH(QString, chartNo);
    QFETCH(QList<int>, teeth);
    QFETCH(QStringList, keys);
    ORTIVUE_FRESH_CLINIC(clinic);
    Workstation& ws = clinic.workstation();
    // rowKept false writes tags without a capture row, so a hit needs the row as well as the tags.
    const struct {
        const char* chartNo;
        const char* ymd;
        int number;
        QList<int> teeth;
        bool rowKept;
    } pictures[] = {
        {"100", "20220105", 1, {16}, true},
        {"100", "20220105", 2, {16, 46}, true},
        {"100", "20230710", 1, {46}, true},
        {"100", "20240301", 1, {11, 21}, true},
        {"100", "20240301", 2, {}, true},
        {"100", "20240301", 3, {55}, true},
        {"200", "20240301", 1, {16}, true},
        {"100", "20210101", 1, {16}, false}, // its row was deleted; the tags remain for a restore
    };
    const HistoryIdentity who{QStringLiteral("host"), QStringLiteral("user")};
    for (const auto& picture : pictures) {
        const QString code = QString::fromLatin1(picture.chartNo);
        const QString ymd = QString::fromLatin1(picture.ymd);
        if (picture.rowKept)
            QVERIFY(addPictureRow(clinic, code, ymd, picture.number));
        DbError error;
        // replaceNow must succeed for every entry, including the untagged picture and the one
        // without a row.
        QVERIFY2(ToothTags::replaceNow(ws.db(), clinic.registerLocation(), who,
                                       {ymd + u'^' + code + u'^' + QString::number(picture.number), code, ymd},
                                       picture.teeth, error),
                 qPrintable(error.text));
    }
    QList<ToothSearchHit> hits;
    DbError error;
    // picturesOfTeeth fills hits, and on false reports why in error.
    QVERIFY2(picturesOfTeeth(ws.db(), clinic.registerLocation(), chartNo, teeth, hits, error), qPrintable(error.text));
    QStringList found;
    for (const ToothSearchHit& hit : std::as_const(hits)) {
        found << hit.key;
        // Each hit carries its file and all its tags, at least one of them chosen.
        QCOMPARE(hit.fileName, chartNo + u'.' + hit.ymd + QString::number(hit.number));
        // A hit carries all of its tags, not only the matching ones, so at least one of them must
        // be among the chosen teeth.
        bool chosen = false;
        for (int tooth : std::as_const(hit.teeth))
            chosen = chosen || teeth.contains(tooth);
        QVERIFY(chosen);
    }
    // The lists are compared in order, which checks ordering and the absence of duplicate hits
    // together.
    QCOMPARE(found, keys);
}

QTEST_GUILESS_MAIN(ToothTagsTest)
#include "ToothTagsTest.moc"
