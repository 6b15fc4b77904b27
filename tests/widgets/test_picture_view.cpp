/*
 * Checks the geometry helpers behind a picture box. These cover twip-to-pixel rounding at 15 twips
 * per pixel, fitting a whole picture into a box either stretched or scaled and centred, and
 * zooming on a rectangle drawn in box coordinates. A ViewMapping pairs a source rectangle in
 * picture pixels with a destination rectangle in the box. zoomedView takes the mapping shown now,
 * so zooms build on each other.
 */
#include "widgets/PictureView.h"
#include "widgets/Twips.h"

#include <QTest>

using namespace ortivue;

class PictureViewTest : public QObject {
    Q_OBJECT
private slots:
    // The rows trace the rounding: 22/15 is 1.47 and gives 1, 23/15 is 1.53 and gives 2, and
    // -200/15 is -13.33 and gives -13.
    void twipsConvertAtFifteenPerPixel_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one pixel") << 15 << 1;
        QTest::newRow("rounds down below half") << 22 << 1;
        QTest::newRow("rounds up from half") << 23 << 2;
        QTest::newRow("info panel height") << 585 << 39;
        QTest::newRow("negative") << -200 << -13;
    }
    void twipsConvertAtFifteenPerPixel()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips), pixels);
        // Width and height go through the same conversion: 1500 twips is 100 pixels and 300 twips
        // is 20.
        QCOMPARE(twipsRect(twips, twips, 1500, 300), QRect(pixels, pixels, 100, 20));
    }

    void fitKeepsAspectCentredOrStretches_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("destination");
        // The box is 200 × 120, so 400 × 100 scales by min(0.5, 1.2) = 0.5 to 200 × 50, centred at
        // y = (120 - 50) / 2 = 35; the tall picture scales to 50 × 120 at x = (200 - 50) / 2 = 75.
        QTest::newRow("wide picture, aspect kept") << QSize(400, 100) << int(FitMode::KeepAspect)
                                                   << QRectF(0, 35, 200, 50);
        QTest::newRow("tall picture, aspect kept") << QSize(100, 240) << int(FitMode::KeepAspect)
                                                   << QRectF(75, 0, 50, 120);
        QTest::newRow("stretched") << QSize(400, 100) << int(FitMode::Stretch) << QRectF(0, 0, 200, 120);
        QTest::newRow("one pixel, stretched") << QSize(1, 1) << int(FitMode::Stretch) << QRectF(0, 0, 200, 120);
    }
    void fitKeepsAspectCentredOrStretches()
    {
        QFETCH(QSize, picture);
        QFETCH(int, mode);
        QFETCH(QRectF, destination);
        const ViewMapping view = wholePictureView(picture, QSize(200, 120), FitMode(mode));
        // The source is the whole picture in every mode; only the destination changes.
        QCOMPARE(view.source, QRectF(QPointF(0, 0), QSizeF(picture)));
        QCOMPARE(view.destination, destination);
    }

    void zoomShowsThePartUnderTheBoxRect()
    {
        // 4000 × 3000 picture stretched over 200 × 150: 20 picture pixels per box pixel.
        const ViewMapping whole = wholePictureView(QSize(4000, 3000), QSize(200, 150), FitMode::Stretch);
        const ViewMapping zoomed = zoomedView(whole, QRectF(50, 30, 100, 75), QSize(4000, 3000), QSize(200, 150));
        QCOMPARE(zoomed.source, QRectF(1000, 600, 2000, 1500));
        QCOMPARE(zoomed.destination, QRectF(0, 0, 200, 150));
        // After the zoom, 2000 source pixels span 200 box pixels, which is 10 per pixel, so box
        // (100, 75) maps to (1000 + 1000, 600 + 750).
        QCOMPARE(zoomed.boxToPicture(QPointF(100, 75)), QPointF(2000, 1350));
        // Zooming again works on what is shown now.
        const ViewMapping twice = zoomedView(zoomed, QRectF(0, 0, 100, 75), QSize(4000, 3000), QSize(200, 150));
        QCOMPARE(twice.source, QRectF(1000, 600, 1000, 750));
    }

    void zoomIsClippedToThePictureAndIgnoresEmptyRects()
    {
        const ViewMapping whole = wholePictureView(QSize(400, 300), QSize(400, 300), FitMode::Stretch);
        // The drag runs past the 400 × 300 picture, so the source stops at its edges; a zero-width
        // rect or one wholly outside leaves the view as it was.
        QCOMPARE(zoomedView(whole, QRectF(300, 200, 300, 300), QSize(400, 300), QSize(400, 300)).source,
                 QRectF(300, 200, 100, 100));
        QCOMPARE(zoomedView(whole, QRectF(10, 10, 0, 40), QSize(400, 300), QSize(400, 300)).source, whole.source);
        QCOMPARE(zoomedView(whole, QRectF(500, 500, 40, 40), QSize(400, 300), QSize(400, 300)).source, whole.source);
    }
};

QTEST_MAIN(PictureViewTest)
#include "test_picture_view.moc"
