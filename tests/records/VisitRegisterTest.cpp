/*
 * Exercises the register of visit pictures: a helper writes rows straight into the capture table
 * the way another program would, and the tests then read them back through VisitRegister. The
 * tests check how picture file names and paths are built, how the dates and pictures of a patient
 * are listed and ordered, how deletes are limited to their own patient and visit, and how far a
 * picture list is capped. Each database-backed test builds a fresh database, fills it through
 * fill() or its own rows, and only then constructs VisitRegister on the shared engine_.
 */
#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"
#include "records/VisitRegister.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace ortivue;
using test::Backend;

namespace {

// Writes one capture row directly, bypassing VisitRegister, and returns whether the insert
// succeeded; tn1 and tn2 are always 0 and tt3 a single blank.
bool addRow(test::OtherProgram& reg, const QString& code, const QString& ymd, int picno, const QString& picnm, int tn3,
            const QString& tt1 = "대", const QString& tt2 = "소")
{
    // The key is ymd, code and picture number joined by '^', so code "C'1", date "20240102" and
    // picture 2 give "20240102^C'1^2", the form deletePicture is later handed.
    return reg.exec("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                    "values (?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ' ')",
                    {ymd + "^" + code + "^" + QString::number(picno), code, ymd, picno, picnm, "memo " + picnm, tn3,
                     tt1, tt2});
}

} // namespace

class VisitRegisterTest : public QObject {
    Q_OBJECT

    DbEngine engine_;

    // Creates the register tables and adds six rows: two pictures of C'1 on 20240102, three of C'1
    // on 20231231 and one of C'2 on 20240105.
    void fill(test::TestDatabase& db)
    {
        DbError error;
        // A failed create aborts the test here with the engine's error text.
        QVERIFY2(engine_.create(db.location(), DbTables::Register, error), qPrintable(error.text));
        test::OtherProgram reg(db.location());
        // Picture 2 goes in before picture 1, so any ordering by number seen later comes from the
        // register's query, not from insertion order.
        QVERIFY(addRow(reg, "C'1", "20240102", 2, "202401022", 9, "둘째", "b"));
        QVERIFY(addRow(reg, "C'1", "20240102", 1, "202401021", 9, "첫째", "a"));
        // The three rows of this date have tn3 0, 8 and 1, covering the bmp, numbered and jpg
        // kinds of file name.
        QVERIFY(addRow(reg, "C'1", "20231231", 1, "B0001", 0));
        QVERIFY(addRow(reg, "C'1", "20231231", 2, "X0002", 8));
        QVERIFY(addRow(reg, "C'1", "20231231", 3, "X0003", 1));
        // A second patient on a later date must never show up in or be touched by C'1's queries.
        QVERIFY(addRow(reg, "C'2", "20240105", 1, "202401051", 9));
    }

private Q_SLOTS:
    void fileNamesFollowTheRowKind_data()
    {
        QTest::addColumn<int>("tn3");
        QTest::addColumn<QString>("picnm");
        QTest::addColumn<QString>("fileName");
        // With tn3 9 the name is the trimmed code, a dot and the trimmed picture name.
        QTest::newRow("filed here") << 9 << "202401021" << "C1.202401021";
        // With tn3 8 the last argument, 7, is appended as a three-digit number: "X" becomes
        // "X.007".
        QTest::newRow("numbered") << 8 << "X" << "X.007";
        QTest::newRow("scanned") << 0 << "B12" << "B12.bmp";
        // A kind with no rule of its own, here 3, gets the jpg extension.
        QTest::newRow("other") << 3 << "P12" << "P12.jpg";
    }
    void fileNamesFollowTheRowKind()
    {
        QFETCH(int, tn3);
        QFETCH(QString, picnm);
        QFETCH(QString, fileName);
        // The code and picture name are passed with surrounding blanks while the expected names
        // have none, so both must be trimmed.
        QCOMPARE(pictureFileName(tn3, " C1 ", picnm + " ", 7), fileName);
    }

    void pathsStayInsideThePictureFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "C1.202401021" << true;
        // A quote and a percent sign are ordinary characters in a file name and must stay
        // accepted.
        QTest::newRow("quote percent") << "O'B%.1" << true;
        QTest::newRow("parent") << "../etc" << false;
        QTest::newRow("dots only") << ".." << false;
        QTest::newRow("separator") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("control") << QString("a") + QChar(0x01) << false;
    }
    void pathsStayInsideThePictureFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFileComponent(name), safe);
        // pictureFilePath gives an empty path exactly when the name is rejected, so no unsafe name
        // can reach a path under the folder.
        QCOMPARE(pictureFilePath("/pics", name).isEmpty(), !safe);
        // An empty folder yields no path even for an acceptable name.
        QVERIFY(pictureFilePath(QString(), "C1.1").isEmpty());
    }

    void datesAndPictures_data() { test::addBackendRows(); }
    void datesAndPictures()
    {
        ORTIVUE_FRESH_DATABASE(db);
        fill(db);
        VisitRegister visits(engine_, db.location());
        QList<VisitDate> dates;
        DbError error;
        QVERIFY2(visits.listDates("C'1", dates, error), qPrintable(error.text));
        // C'1 has two visit dates, and the newer one comes first.
        QCOMPARE(dates.size(), 2);
        // The row text takes its titles from picture 1 ("첫째", "a"), though that row was inserted
        // after picture 2; blanks are removed because only the content matters here.
        QCOMPARE(visitDateRowText(dates[0]).remove(u' '), QStringLiteral("2024-01-02:첫째,a"));
        QCOMPARE(dates[1].ymd, QStringLiteral("20231231"));
        QCOMPARE(ymdOfDateRow(visitDateRowText(dates[0])), QStringLiteral("20240102"));
        // The all-dates marker passes through unchanged, while a date too short to parse gives an
        // empty string.
        QCOMPARE(ymdOfDateRow(kAllDates), kAllDates);
        QCOMPARE(ymdOfDateRow("2024-01"), QString());

        QStringList files;
        QVERIFY(visits.listPictures("C'1", "20240102", files, error));
        QCOMPARE(files, (QStringList{"C'1.202401021", "C'1.202401022"}));
        QVERIFY(visits.listPictures("C'1", kAllDates, files, error));
        // For all dates the newer visit's pictures come first, then the older visit's in number
        // order; X0002 is numbered with its picture number 2.
        QCOMPARE(files, (QStringList{"C'1.202401021", "C'1.202401022", "B0001.bmp", "X0002.002", "X0003.jpg"}));

        QList<VisitPicture> pictures;
        // The limit of 20 is above the two pictures of this visit, so both are returned with their
        // memo and titles.
        QVERIFY(visits.visitPictures("C'1", "20240102", 20, pictures, error));
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].number, qint16(1));
        QCOMPARE(pictures[0].memo, QStringLiteral("memo 202401021"));
        QCOMPARE(pictures[0].largeTitle, QStringLiteral("첫째"));
        QCOMPARE(pictures[1].fileName, QStringLiteral("C'1.202401022"));
    }

    void deletesTouchOnlyTheirRows_data() { test::addBackendRows(); }
    void deletesTouchOnlyTheirRows()
    {
        ORTIVUE_FRESH_DATABASE(db);
        fill(db);
        VisitRegister visits(engine_, db.location());
        DbError error;
        QStringList files;
        QStringList keys;
        // The optional keys list runs parallel to the file list, one key per file in the same
        // order.
        QVERIFY(visits.listPictures("C'1", kAllDates, files, error, &keys));
        QCOMPARE(keys, (QStringList{"20240102^C'1^1", "20240102^C'1^2", "20231231^C'1^1", "20231231^C'1^2",
                                    "20231231^C'1^3"}));
        int deleted = -1;
        QVERIFY(visits.deletePicture("C'1", "20240102", "20240102^C'1^2", deleted, error));
        QCOMPARE(deleted, 1);
        QList<VisitDate> dates;
        QVERIFY(visits.listDates("C'1", dates, error));
        // Picture 1 is still there, so the date stays listed.
        QCOMPARE(dates.size(), 2);
        // A key of another visit or another patient, or one already gone, deletes nothing.
        QVERIFY(visits.deletePicture("C'1", "20240102", "20231231^C'1^1", deleted, error));
        // The key belongs to another visit of the same patient, so nothing is deleted and the call
        // still succeeds.
        QCOMPARE(deleted, 0);
        QVERIFY(visits.deletePicture("C'1", "20240105", "20240105^C'2^1", deleted, error));
        QCOMPARE(deleted, 0);
        QVERIFY(visits.deletePicture("C'1", "20240102", "20240102^C'1^2", deleted, error));
        QCOMPARE(deleted, 0);
        // Rows of another origin go by their key, whatever their file is named.
        QVERIFY(visits.deletePicture("C'1", "20231231", "20231231^C'1^2", deleted, error));
        QCOMPARE(deleted, 1);
        QVERIFY(visits.deletePicture("C'1", "20240102", "20240102^C'1^1", deleted, error));
        QVERIFY(visits.listDates("C'1", dates, error));
        // With both pictures of 20240102 gone, that date drops out of the list.
        QCOMPARE(dates.size(), 1);
        // deleteVisit removes every row of the date at once.
        QVERIFY(visits.deleteVisit("C'1", "20231231", error));
        QVERIFY(visits.listDates("C'1", dates, error));
        QVERIFY(dates.isEmpty());
        QVERIFY(visits.listDates("C'2", dates, error));
        // C'2's visit survives every delete made for C'1.
        QCOMPARE(dates.size(), 1);
    }

    void visitOfTwentyFivePicturesLoadsTheFirstTwenty_data() { test::addBackendRows(); }
    void visitOfTwentyFivePicturesLoadsTheFirstTwenty()
    {
        ORTIVUE_FRESH_DATABASE(db);
        DbError error;
        QVERIFY(engine_.create(db.location(), DbTables::Register, error));
        test::OtherProgram reg(db.location());
        // Rows go in from 25 down to 1, so a correct first 20 can only come from sorting by
        // number.
        for (int n = 25; n >= 1; --n)
            QVERIFY(addRow(reg, "C5", "20240101", n, "20240101" + QString::number(n), 9));
        QList<VisitPicture> pictures;
        QVERIFY(VisitRegister(engine_, db.location()).visitPictures("C5", "20240101", 20, pictures, error));
        // Only 20 of the 25 pictures are loaded, and they are numbers 1 to 20 in order.
        QCOMPARE(pictures.size(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(int(pictures[i].number), i + 1);
    }
};

QTEST_GUILESS_MAIN(VisitRegisterTest)
#include "VisitRegisterTest.moc"
