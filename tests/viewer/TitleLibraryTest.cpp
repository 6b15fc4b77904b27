/*
 * Tests TitleLibrary against a fresh register database for each backend data row. Rows are written
 * through a separate OtherProgram connection, so the library reads data it did not write itself.
 * Register owns the engine, a ScriptedAsker and the library, and creates the register table in its
 * constructor, before any row or query. In these rows, tn1 1 marks a large title keyed "+name",
 * tn1 2 a small title keyed "-name" whose code names the large title it hangs under, and tn1 0 a
 * picture whose code names its small title. kAwkward mixes a quote, LIKE wildcards and a
 * backslash, so only exact matching with escaping gives the expected lists.
 */
#include "viewer/TitleLibrary.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::OtherProgram;

namespace {

// A register on the row's backend, with rows written by another program.
struct Register {
    DbEngine engine;
    // Supplies queued inputs and answers to the library and records each question and input
    // request, which the tests then inspect.
    ScriptedAsker asker;
    QString location;
    // Declared last, so it is built after engine, asker and location, which its constructor takes.
    TitleLibrary library;

    explicit Register(const QString& where)
        : location(where)
        , library(engine, asker, where)
    {
        DbError error;
        // Every test needs the table, so a failure here stops the run instead of failing later on
        // unrelated checks.
        if (!engine.create(location, DbTables::Register, error))
            qFatal("register: %s", qPrintable(error.text));
    }
    // Unused text columns get a single space, and tn3 defaults to 0. Pictures that should be
    // listed under their key pass tn3 9.
    void row(const QString& key, int tn1, const QString& code = QStringLiteral(" "),
             const QString& picnm = QStringLiteral(" "), int tn3 = 0)
    {
        OtherProgram other(location);
        if (!other.exec(QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, "
                                       "tt1, tt2, tt3) values (?, ?, '20200101', 0, ?, ' ', ?, 0, ?, ' ', ' ', ' ')"),
                        {key, code, picnm, tn1, tn3}))
            qFatal("row: %s", qPrintable(other.lastError()));
    }
    // Flattens readTree into "key" for a top-level node and "parent/key" for an attached one. For
    // example, small title "-s1" under large title "abc" shows as "abc/^s1".
    QStringList tree()
    {
        QList<TitleNode> nodes;
        DbError error;
        if (!library.readTree(nodes, error))
            qFatal("tree: %s", qPrintable(error.text));
        QStringList shown;
        for (const TitleNode& node : nodes)
            shown << (node.parentKey.isEmpty() ? node.key : node.parentKey + u'/' + node.key);
        return shown;
    }
    QStringList pictures(const QString& title)
    {
        QStringList entries;
        DbError error;
        if (!library.listPictures(title, entries, error))
            qFatal("pictures: %s", qPrintable(error.text));
        return entries;
    }
    // Reads one stored column through another connection, so the check does not rely on the
    // library's own reading.
    QVariant column(const QString& column, const QString& key)
    {
        OtherProgram other(location);
        return other.value(QStringLiteral("select %1 from capture where \"key\" = ?").arg(column), {key});
    }
};

// The quote, percent sign, underscore and backslash are the characters that change meaning in SQL
// literals and LIKE patterns.
const QString kAwkward = QStringLiteral("O'k%_\\1");

} // namespace

class TitleLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void treeFollowsRowsAndAttachmentsIgnoringCase_data() { test::addBackendRows(); }
    void treeFollowsRowsAndAttachmentsIgnoringCase()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        reg.row(QStringLiteral("+zeta"), 1);
        // The padded key is shown trimmed as "abc".
        reg.row(QStringLiteral("+ abc "), 1);
        // Code "NONE" names no existing large title, so "^s2" stays at the top level.
        reg.row(QStringLiteral("-s2"), 2, QStringLiteral("NONE"));
        // Code "ABC" still attaches to the lower-case "abc", so attachment ignores case.
        reg.row(QStringLiteral("-s1"), 2, QStringLiteral("ABC"));
        reg.row(QStringLiteral("-s3"), 2);
        // A picture row (tn1 0) never appears in the tree.
        reg.row(QStringLiteral("picture.jpg"), 0, QStringLiteral("s1"));
        // Large titles come first in sorted order, then small titles, whether attached or not.
        QCOMPARE(reg.tree(), (QStringList{QStringLiteral("abc"), QStringLiteral("zeta"), QStringLiteral("abc/^s1"),
                                          QStringLiteral("^s2"), QStringLiteral("^s3")}));
        QStringList capitals;
        DbError error;
        QVERIFY(reg.library.largeTitleNamesInCapitals(capitals, error));
        QCOMPARE(capitals, (QStringList{QStringLiteral("ABC"), QStringLiteral("ZETA")}));
    }

    void pictureListFollowsFileRules_data() { test::addBackendRows(); }
    void pictureListFollowsFileRules()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        // Key "a.jpg" with tn3 9 is listed under its key as it stands.
        reg.row(QStringLiteral("a.jpg"), 0, kAwkward, QStringLiteral("jpg"), 9);
        // In the expected list, picnm "B0001" gives "B0001.bmp", "P0002" gives "P0002.jpg", and
        // the blank picnm of "x3" gives no entry.
        reg.row(QStringLiteral("x1"), 0, kAwkward, QStringLiteral("B0001"));
        reg.row(QStringLiteral("x2"), 0, kAwkward, QStringLiteral("P0002"));
        reg.row(QStringLiteral("x3"), 0, kAwkward, QStringLiteral(" "));
        // Near misses of the awkward name: a wildcard or unescaped match would list these.
        reg.row(QStringLiteral("y1.jpg"), 0, QStringLiteral("O'kAB\\1"), QStringLiteral("jpg"), 9);
        // This name lacks only the backslash, so it matches if the backslash is taken as an
        // escape.
        reg.row(QStringLiteral("y2.jpg"), 0, QStringLiteral("O'k%_1"), QStringLiteral("jpg"), 9);
        // Right title, but tn1 1 makes it a large-title row, so it is not a picture.
        reg.row(QStringLiteral("y3.jpg"), 1, kAwkward, QStringLiteral("jpg"), 9);
        QCOMPARE(reg.pictures(kAwkward),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B0001.bmp"), QStringLiteral("P0002.jpg")}));
    }

    void menuAddsTitles_data() { test::addBackendRows(); }
    void menuAddsTitles()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        reg.row(QStringLiteral("+Old"), 1);
        reg.row(QStringLiteral("-") + kAwkward, 2, QStringLiteral("OLD"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

        // Trimmed, this names the existing "+Old". Re-adding it succeeds and stamps today's date
        // into ymd.
        reg.asker.queueInput(QStringLiteral("  Old "));
        QVERIFY(reg.library.MenuLargeIn());
        QCOMPARE(reg.asker.inputRequests().last().title, QStringLiteral("대분류 추가"));
        QCOMPARE(reg.column(QStringLiteral("ymd"), QStringLiteral("+Old")).toString().trimmed(), today);

        reg.asker.queueInput(kAwkward); // exists: its attachment stays
        // An existing small title is refused, and its code is left as it was.
        QVERIFY(!reg.library.MenuSmallin());
        QCOMPARE(reg.column(QStringLiteral("code"), u'-' + kAwkward).toString().trimmed(), QStringLiteral("OLD"));

        reg.asker.queueInput(QStringLiteral("새 소분류"));
        QVERIFY(reg.library.MenuSmallin());
        reg.asker.queueInput(QStringLiteral("   ")); // blank does nothing
        QVERIFY(!reg.library.MenuLargeIn());
        reg.asker.queueInput(QStringLiteral("가나다라마바사아")); // 16 bytes: would be cut in code
        // The name is refused, and the last question carries the too-long wording.
        QVERIFY(!reg.library.MenuLargeIn());
        QVERIFY(reg.asker.questions().last().text.contains(QStringLiteral("너무 깁니다")));
        // Only the new small title was added. The blank and over-long names left no rows.
        QCOMPARE(reg.tree(), (QStringList{QStringLiteral("Old"), QStringLiteral("Old/^") + kAwkward,
                                          QStringLiteral("^새 소분류")}));
    }

    void deletesMatchExactlyAndLargeTakesItsSmallTitles_data() { test::addBackendRows(); }
    void deletesMatchExactlyAndLargeTakesItsSmallTitles()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        // Large title under the awkward name, with a near miss beside it that a pattern match
        // would also hit.
        reg.row(u'+' + kAwkward, 1);
        reg.row(QStringLiteral("+O'kAB\\1"), 1);
        // Attached to the awkward large title in capitals, so deletion must match it ignoring case
        // but without wildcards.
        reg.row(QStringLiteral("-under"), 2, kAwkward.toUpper());
        reg.row(QStringLiteral("-neighbour"), 2, QStringLiteral("O'KAB\\1"));
        // An unattached small title that has the same name as the large title being deleted.
        reg.row(QStringLiteral("-") + kAwkward, 2);
        reg.row(QStringLiteral("kept.jpg"), 0, QStringLiteral("under"), QStringLiteral("jpg"), 9);

        // No answer is queued, so the question is declined, its default answer is No, and all five
        // nodes remain.
        QVERIFY(!reg.library.MenuLargeDel(kAwkward)); // declined
        QCOMPARE(reg.asker.questions().last().defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
        QCOMPARE(reg.tree().size(), 5);

        reg.asker.queueAnswer(AskAnswer::Yes);
        // Removes "+awkward" and its attached "-under". The near miss, its "neighbour" and the
        // same-named unattached small title stay.
        QVERIFY(reg.library.MenuLargeDel(kAwkward));
        QCOMPARE(reg.tree(), (QStringList{QStringLiteral("O'kAB\\1"), QStringLiteral("^") + kAwkward,
                                          QStringLiteral("O'kAB\\1/^neighbour")}));
        reg.asker.queueAnswer(AskAnswer::Yes);
        // The small title is a separate row with its own key, so a second delete removes it.
        QVERIFY(reg.library.MenuSmallDel(kAwkward));
        QCOMPARE(reg.tree().size(), 2);
        // Pictures filed under a deleted small title stay and show again with a new one.
        QCOMPARE(reg.pictures(QStringLiteral("under")), QStringList{QStringLiteral("kept.jpg")});
    }

    void filingKeepsAttachmentAndMovesPictures_data() { test::addBackendRows(); }
    void filingKeepsAttachmentAndMovesPictures()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        reg.row(QStringLiteral("-first"), 2, QStringLiteral("LARGE"));
        // The padded name is trimmed to the existing "first". The test then checks that filing
        // leaves the title's code at "LARGE".
        QVERIFY(reg.library.fileUnderSmallTitle(QStringLiteral(" first "),
                                                {QStringLiteral("0001_20200101_1.jpg"), QStringLiteral("b.x.jpg")}));
        QCOMPARE(reg.column(QStringLiteral("code"), QStringLiteral("-first")).toString().trimmed(),
                 QStringLiteral("LARGE"));
        // For key "b.x.jpg", picnm keeps only the text after the first dot.
        QCOMPARE(reg.column(QStringLiteral("picnm"), QStringLiteral("b.x.jpg")).toString().trimmed(),
                 QStringLiteral("x.jpg"));
        // Filing a picture again moves it: it leaves "first" and is listed under the new title.
        QVERIFY(reg.library.fileUnderSmallTitle(kAwkward, {QStringLiteral("b.x.jpg")}));
        QCOMPARE(reg.pictures(QStringLiteral("first")), QStringList{QStringLiteral("0001_20200101_1.jpg")});
        QCOMPARE(reg.pictures(kAwkward), QStringList{QStringLiteral("b.x.jpg")});

        // No "+LARGE" row exists, so both small titles stay at the top level even though they are
        // attached.
        QVERIFY(reg.library.attachSmallTitle(kAwkward, QStringLiteral("LARGE")));
        QCOMPARE(reg.tree(), (QStringList{QStringLiteral("^") + kAwkward, QStringLiteral("^first")}));
    }

    void failedFilingIsNotReportedAsSaved_data() { test::addBackendRows(); }
    void failedFilingIsNotReportedAsSaved()
    {
        ORTIVUE_FRESH_DATABASE(db);
        Register reg(db.location());
        // This first read lets the engine check the schema; dropping the table afterwards makes
        // only the write fail.
        reg.tree(); // the engine has checked the schema; then the table goes behind its back
        {
            OtherProgram other(reg.location);
            QVERIFY(other.exec(QStringLiteral("drop table capture")));
        }
        // The filing reports failure, and a question tells the user about it.
        QVERIFY(!reg.library.fileUnderSmallTitle(QStringLiteral("title"), {QStringLiteral("a.jpg")}));
        QVERIFY(!reg.asker.questions().isEmpty());
    }
};

// Uses a QCoreApplication only, because nothing here creates a widget.
QTEST_GUILESS_MAIN(TitleLibraryTest)
#include "TitleLibraryTest.moc"
