/*
 * Tests PictureList, which holds its own copies of pictures by index with at most one selected
 * entry. They check where insertCopy places a copy and which index it returns, that the selection
 * follows its picture when entries shift, and how deleteRun clips a run to the list and drops the
 * selection when it deletes the selected entry. Each picture is a 2 x 2 grey image told apart by
 * its shade.
 */
#include "platform/picture/PictureList.h"

#include <QTest>

using namespace ortivue;

namespace {

Picture solid(int shade)
{
    QImage image(2, 2, QImage::Format_Grayscale8);
    image.fill(QColor(shade, shade, shade));
    return Picture(image);
}

int shadeOf(const Picture& picture)
{
    // The first byte of the first line is the shade; -1 marks an empty picture, as at() gives for
    // an index outside the list.
    return picture.holdsPicture() ? picture.image().constScanLine(0)[0] : -1;
}

QList<int> shades(const PictureList& list)
{
    QList<int> result;
    for (int i = 0; i < list.count(); ++i)
        result << shadeOf(list.at(i));
    return result;
}

} // namespace

class PictureListTest : public QObject {
    Q_OBJECT

private slots:
    void insertPlacesCopies();
    void deleteRun_data();
    void deleteRun();
};

void PictureListTest::insertPlacesCopies()
{
    PictureList list;
    Picture source = solid(1);
    QCOMPARE(list.insertCopy(0, source), 0);
    // With one entry, index 5 is past the end, so the copy lands at 1; then 2 is inserted before
    // it and -1 appends at 3.
    QCOMPARE(list.insertCopy(5, solid(3)), 1);  // past the end appends
    QCOMPARE(list.insertCopy(1, solid(2)), 1);
    QCOMPARE(list.insertCopy(-1, solid(4)), 3); // negative appends
    QCOMPARE(shades(list), (QList<int>{1, 2, 3, 4}));

    source.mutableImage().fill(QColor(99, 99, 99));
    QCOMPARE(shadeOf(list.at(0)), 1); // the list holds its own copy
    // At an index outside the list, at() gives an empty picture rather than failing.
    QVERIFY(!list.at(4).holdsPicture());

    QCOMPARE(list.selectedIndex(), -1);
    QVERIFY(list.select(2));
    QCOMPARE(shadeOf(list.selected()), 3);
    // A failed select keeps the earlier selection.
    QVERIFY(!list.select(4));
    QCOMPARE(list.selectedIndex(), 2);
    // Inserting at 0 shifts the selected entry from index 2 to 3.
    list.insertCopy(0, solid(0)); // the selection follows its picture
    QCOMPARE(shadeOf(list.selected()), 3);
}

void PictureListTest::deleteRun_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<int>("selectedShade"); // entry 3 (shade 3) is selected before; -1: none after
    // The list holds shades 0 to 4 at the same indices. Runs are clipped: from -2 with length 3
    // only index 0 goes, from 3 with length 10 indices 3 and 4 go, and a run wholly outside
    // removes nothing.
    QTest::newRow("whole list, as the undo stack is emptied") << 0 << 5 << QList<int>{} << -1;
    QTest::newRow("run before the selection") << 0 << 2 << QList<int>{2, 3, 4} << 3;
    QTest::newRow("run holding the selection") << 2 << 2 << QList<int>{0, 1, 4} << -1;
    QTest::newRow("run after the selection") << 4 << 1 << QList<int>{0, 1, 2, 3} << 3;
    QTest::newRow("run past the end is cut") << 3 << 10 << QList<int>{0, 1, 2} << -1;
    QTest::newRow("run starting before the list") << -2 << 3 << QList<int>{1, 2, 3, 4} << 3;
    QTest::newRow("empty run") << 1 << 0 << QList<int>{0, 1, 2, 3, 4} << 3;
    QTest::newRow("run outside the list") << 7 << 2 << QList<int>{0, 1, 2, 3, 4} << 3;
}

void PictureListTest::deleteRun()
{
    QFETCH(int, first);
    QFETCH(int, length);
    QFETCH(QList<int>, remaining);
    QFETCH(int, selectedShade);
    PictureList list;
    for (int shade = 0; shade < 5; ++shade)
        list.insertCopy(shade, solid(shade));
    QVERIFY(list.select(3));
    list.deleteRun(first, length);
    QCOMPARE(shades(list), remaining);
    QCOMPARE(list.count(), remaining.size());
    QCOMPARE(shadeOf(list.selected()), selectedShade);
}

QTEST_GUILESS_MAIN(PictureListTest)
#include "PictureListTest.moc"
