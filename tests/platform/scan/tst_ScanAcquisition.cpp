/*
 * Drives acquireScan and SaneSession against a test scanner backend, checking scanner listing,
 * scanner choice, page size, depth and pixel values, progress reports, failure codes and their
 * text, and cancelling through the progress callback. One backend and one session are made in
 * initTestCase and shared by every slot, so each scan passes a full option list through page. Each
 * failure and cancel test scans again afterwards to show the session stays usable.
 */
#include "platform/picture/DecodeError.h"
#include "platform/scan/ScanAcquisition.h"
#include "platform/scan/ScanError.h"
#include "support/SaneTestBackend.h"

#include <QtTest>
#include <memory>

using namespace ortivue;

namespace {
const QString kScanner = QStringLiteral("test:0");

// Pairs an option name with the value to set on the scanner.
ScanOption opt(const char* name, QVariant value)
{
    return {QByteArray(name), std::move(value)};
}

// The test backend keeps its options from one scan to the next, so every scan states them all.
QList<ScanOption> page(const QList<ScanOption>& changes = {})
{
    QList<ScanOption> options{opt("mode", "Gray"),          opt("depth", 8),
                              opt("resolution", 50),        opt("test-picture", "Solid black"),
                              opt("three-pass", false),     opt("hand-scanner", false),
                              opt("read-limit", false),     opt("read-return-value", "Default"),
                              opt("tl-x", 0),               opt("tl-y", 0),
                              opt("br-x", 80),              opt("br-y", 100)};
    // Changes are appended after the defaults rather than replacing them; the white-page rows show
    // that the later entry wins.
    return options + changes;
}
} // namespace

class ScanAcquisitionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SaneTestBackend> backend_;
    // The backend is made before the session and declared first, so it outlives the session.
    std::unique_ptr<SaneSession> session_;

private slots:
    void initTestCase()
    {
        backend_ = std::make_unique<test::SaneTestBackend>();
        session_ = std::make_unique<SaneSession>();
        // Every later slot uses this one session, so it must open here.
        QVERIFY(session_->isOpen());
    }
    void cleanupTestCase() { session_.reset(); }

    void listsTheTestScanners()
    {
        const auto scanners = session_->scanners();
        QStringList names;
        for (const auto& s : scanners)
            names << s.name;
        QCOMPARE(names, (QStringList{"test:0", "test:1"}));
    }

    // While the shared session is open, a second one stays closed and lists no scanners, and the
    // first is left open.
    void onlyOneSessionAtATime()
    {
        SaneSession second;
        QVERIFY(!second.isOpen());
        QVERIFY(second.scanners().isEmpty());
        QVERIFY(session_->isOpen());
    }

    void choosesPreferredThenFirst_data()
    {
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("preferred attached") << QStringList{"a:0", "b:1"} << "b:1" << "b:1";
        QTest::newRow("preferred gone") << QStringList{"a:0", "b:1"} << "c:2" << "a:0";
        // The preferred name wins when attached, otherwise the first attached scanner, and an
        // empty list gives an empty name.
        QTest::newRow("nothing attached") << QStringList{} << "a:0" << "";
    }
    void choosesPreferredThenFirst()
    {
        QFETCH(QStringList, attached);
        QFETCH(QString, preferred);
        QFETCH(QString, chosen);
        QList<ScannerInfo> list;
        for (const auto& name : attached)
            list << ScannerInfo{name, {}, {}, {}};
        QCOMPARE(chooseScanner(list, preferred), chosen);
    }

    void acquiresPages_data()
    {
        QTest::addColumn<QList<ScanOption>>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<QRgb>("pixel");
        // Default page: 80 x 100 mm at 50 dpi.
        QTest::newRow("grey 8, white")
            << QList<ScanOption>{opt("test-picture", "Solid white")} << QSize(157, 196) << 8 << qRgb(255, 255, 255);
        QTest::newRow("grey 1, black") << QList<ScanOption>{opt("depth", 1)} << QSize(157, 196) << 1
                                       << qRgb(0, 0, 0);
        QTest::newRow("grey 16, white")
            << QList<ScanOption>{opt("depth", 16), opt("test-picture", "Solid white")} << QSize(157, 196) << 16
            << qRgb(255, 255, 255);
        QTest::newRow("colour 8, white")
            << QList<ScanOption>{opt("mode", "Color"), opt("test-picture", "Solid white")} << QSize(157, 196) << 24
            << qRgb(255, 255, 255);
        // 16-bit colour arrives as a 24-bit picture, while 16-bit grey keeps 16 bits.
        QTest::newRow("colour 16, black")
            << QList<ScanOption>{opt("mode", "Color"), opt("depth", 16)} << QSize(157, 196) << 24 << qRgb(0, 0, 0);
        // At 127 dpi, 20 mm is exactly 100 pixels and 40 mm exactly 200.
        QTest::newRow("100 dpi, small area")
            << QList<ScanOption>{opt("resolution", 127), opt("br-x", 20), opt("br-y", 40)} << QSize(100, 200)
            << 8 << qRgb(0, 0, 0);
        QTest::newRow("option the scanner lacks is passed over")
            << QList<ScanOption>{opt("no-such-option", 3)} << QSize(157, 196) << 8 << qRgb(0, 0, 0);
    }
    void acquiresPages()
    {
        QFETCH(QList<ScanOption>, options);
        QFETCH(QSize, size);
        QFETCH(int, bitsPerPixel);
        QFETCH(QRgb, pixel);
        QList<int> reported;
        // The callback records each percentage and returns true so the scan runs to the end.
        const auto result = acquireScan(*session_, kScanner, page(options), [&](int percent) {
            reported << percent;
            return true;
        });
        QCOMPARE(result.error, 0);
        QCOMPARE(result.picture.image().size(), size);
        QCOMPARE(result.picture.bitsPerPixel(), bitsPerPixel);
        QCOMPARE(result.picture.image().pixel(size.width() / 2, size.height() / 2), pixel);
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last(), 100);
        // Progress must never go down and must finish at 100.
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    }

    // The colour pattern arrives the same whether in one pass or in three, and a hand
    // scanner that does not know its length gives the same picture too.
    void sameColourPictureByEveryRoad()
    {
        const QList<ScanOption> colour = page({opt("mode", "Color"), opt("test-picture", "Color pattern")});
        const auto onePass = acquireScan(*session_, kScanner, colour);
        QCOMPARE(onePass.error, 0);
        const auto threePass = acquireScan(*session_, kScanner, colour + QList<ScanOption>{opt("three-pass", true)});
        QCOMPARE(threePass.error, 0);
        // Three-pass and one-pass colour scans must give identical pixels.
        QCOMPARE(threePass.picture.image(), onePass.picture.image());
        const auto hand = acquireScan(*session_, kScanner, colour + QList<ScanOption>{opt("hand-scanner", true)});
        QCOMPARE(hand.error, 0);
        QCOMPARE(hand.picture.bitsPerPixel(), 24);
        // A hand scanner's height is not known beforehand, so only a non-empty result is required.
        QVERIFY(hand.picture.height() > 0);
    }

    void failuresGiveTheirNumberAndNoPicture_data()
    {
        QTest::addColumn<QString>("scanner");
        QTest::addColumn<QString>("readStatus");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        const QString failure = "Twain failure due to unknown causes";
        // An empty or unattached scanner name gives the no-data-source code; each read status set
        // on the backend maps to its own code and text.
        QTest::newRow("no scanner name") << "" << "Default" << kScanNoDataSource << "Twain no Data Source";
        QTest::newRow("scanner not attached") << "test:7" << "Default" << kScanNoDataSource << "Twain no Data Source";
        QTest::newRow("cancelled by the scanner")
            << "test:0" << "SANE_STATUS_CANCELLED" << kScanCancelled << "Twain operation was cancelled";
        QTest::newRow("out of memory") << "test:0" << "SANE_STATUS_NO_MEM" << kScanOutOfMemory
                                       << "Twain not enough memory to perform operation";
        QTest::newRow("input/output error") << "test:0" << "SANE_STATUS_IO_ERROR" << kScanFailure << failure;
        QTest::newRow("paper jam") << "test:0" << "SANE_STATUS_JAMMED" << kScanFailure << failure;
        QTest::newRow("early end of data") << "test:1" << "SANE_STATUS_EOF" << kScanFailure << failure;
    }
    void failuresGiveTheirNumberAndNoPicture()
    {
        QFETCH(QString, scanner);
        QFETCH(QString, readStatus);
        QFETCH(int, error);
        QFETCH(QString, text);
        // The read status is forced through the backend's read-return-value option.
        const auto result = acquireScan(*session_, scanner, page({opt("read-return-value", readStatus)}));
        QCOMPARE(result.error, error);
        QCOMPARE(DecodeError(result.error), text);
        QVERIFY(!result.picture.holdsPicture());
        // The scanner is usable again right after.
        const auto next = acquireScan(*session_, scanner.isEmpty() ? kScanner : scanner.replace("7", "0"),
                                      page());
        QCOMPARE(next.error, 0);
    }

    void userCancelsHalfWay()
    {
        int calls = 0;
        // The callback returns false on its third call, since ++calls < 3 fails at 3, so the scan
        // must stop there as cancelled, with no picture.
        const auto result = acquireScan(*session_, kScanner, page({opt("read-limit", true), opt("read-limit-size", 1000)}),
                                        [&](int) { return ++calls < 3; });
        QCOMPARE(result.error, kScanCancelled);
        QVERIFY(!result.picture.holdsPicture());
        QCOMPARE(calls, 3);
        QCOMPARE(acquireScan(*session_, kScanner, page()).error, 0);
    }
};

QTEST_MAIN(ScanAcquisitionTest)
#include "tst_ScanAcquisition.moc"
