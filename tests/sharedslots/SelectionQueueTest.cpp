/*
 * Checks SelectionQueue, which keeps up to four selected codes in places 1 to 4 of a caller-owned
 * Cells array, oldest first. The data-driven test replays select and remove steps on a zeroed
 * array. It then compares all four places and the text gathered by the three deselect callbacks.
 * The second test starts from a filled array to check used(), contains(), clear() and what
 * select() returns when a fifth code pushes the oldest one out.
 */
#include "sharedslots/SelectionQueue.h"

#include <QTest>

using namespace ortivue;

using Codes = QList<int>;

class SelectionQueueTest : public QObject {
    Q_OBJECT
private slots:
    // Positive numbers select a code, negative ones remove it.
    void queueKeepsTheLastFourOldestFirst_data()
    {
        QTest::addColumn<Codes>("steps");
        QTest::addColumn<Codes>("cells");
        QTest::addColumn<QString>("deselected");

        QTest::newRow("four fill in order") << Codes{21, 22, 23, 24} << Codes{21, 22, 23, 24} << "";
        // The rows expect each pushed-out code to reach its own callback: 21 as "capture 1", 53 as
        // "bookmark 3" and 7 as "board 7".
        QTest::newRow("fifth pushes out a capture slot")
            << Codes{21, 22, 23, 24, 25} << Codes{22, 23, 24, 25} << "capture 1";
        QTest::newRow("fifth pushes out a bookmark picture")
            << Codes{53, 22, 23, 24, 25} << Codes{22, 23, 24, 25} << "bookmark 3";
        QTest::newRow("fifth pushes out a board slot")
            << Codes{7, 22, 23, 24, 40} << Codes{22, 23, 24, 40} << "board 7";
        QTest::newRow("removing moves the later ones up")
            << Codes{21, 22, 23, -22} << Codes{21, 23, 0, 0} << "";
        QTest::newRow("removing from a full queue frees place 4")
            << Codes{21, 22, 23, 24, -21} << Codes{22, 23, 24, 0} << "";
        QTest::newRow("removing a code not queued changes nothing") << Codes{21, -30} << Codes{21, 0, 0, 0} << "";
        // Trace: 21 and 22 fill places 1 and 2, removing 21 moves 22 up to place 1, and 59 takes
        // the first free place, 2, giving 22, 59, 0, 0.
        QTest::newRow("a freed place is refilled at the end")
            << Codes{21, 22, -21, 59} << Codes{22, 59, 0, 0} << "";
    }
    void queueKeepsTheLastFourOldestFirst()
    {
        QFETCH(Codes, steps);
        QFETCH(Codes, cells);
        QFETCH(QString, deselected);

        SelectionQueue::Cells storage{};
        SelectionQueue queue(storage);
        QStringList told;
        // The callbacks are given in board, capture, bookmark order. Each one only records its
        // name and number, so a call to the wrong callback shows up in the compared text.
        SelectionQueue::Deselectors deselectors{
            [&](int k) { told << QStringLiteral("board %1").arg(k); },
            [&](int k) { told << QStringLiteral("capture %1").arg(k); },
            [&](int k) { told << QStringLiteral("bookmark %1").arg(k); },
        };
        for (const int step : steps) {
            if (step > 0)
                queue.select(qint16(step), deselectors);
            else
                queue.remove(qint16(-step));
        }
        for (int place = 1; place <= 4; ++place)
            QCOMPARE(int(storage[place]), cells[place - 1]);
        QCOMPARE(told.join(QLatin1Char(',')), deselected);
        // The queue never fills place 0; this check catches a write just before place 1.
        QCOMPARE(storage[0], qint16(0));
    }

    void clearFreesEveryPlaceAndCodesFollowTheirWindows()
    {
        // Three of places 1 to 4 hold codes, so used() is 3. The assertions expect these to be a
        // board, a capture and a bookmark code, each for 1.
        SelectionQueue::Cells storage{0, 1, 21, 51, 0};
        SelectionQueue queue(storage);
        QCOMPARE(queue.used(), 3);
        QVERIFY(queue.contains(SelectionQueue::captureCode(1)));
        QVERIFY(queue.contains(SelectionQueue::bookmarkCode(1)));
        QVERIFY(queue.contains(SelectionQueue::boardCode(1)));
        queue.clear();
        QCOMPARE(queue.used(), 0);
        // Without callbacks a pushed-out code only leaves the queue.
        for (qint16 code : {21, 22, 23, 24})
            queue.select(code);
        // The fifth select pushes out the oldest of 21 to 24 and returns it, even though no
        // deselectors were given.
        QCOMPARE(queue.select(25), std::optional<qint16>(21));
    }
};

QTEST_GUILESS_MAIN(SelectionQueueTest)
#include "SelectionQueueTest.moc"
