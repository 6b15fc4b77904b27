/*
 * Checks how a JPEG-backed Picture is decoded. A view size is served by a reduced decode, and the
 * full pixels are decoded only when asked for. Saving a picture and drawing on a copy leave the
 * loaded picture compressed. A truncated stream is rejected during loading. PictureBatchLoad emits
 * one result per path and delivers nothing more after cancel. initTestCase writes one detailed
 * 1600 x 1200 JPEG into a temporary folder, and every test reads it through path() or writes its
 * own files beside it.
 */
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureDrawing.h"
#include "platform/picture/PictureFile.h"
#include "support/DetailedPicture.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace ortivue;

namespace {
const QSize kFull(1600, 1200);
}

class PictureDecodeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(test::writeDetailedJpeg(folder_.file(QStringLiteral("detail.jpg")), kFull)); }

    // Each expected decode is the smallest of the full size and its half, quarter and eighth that
    // covers the target in both directions. For example, 201 wide is past the eighth's 200, so the
    // quarter's 400 x 300 is expected, and 801 wide needs the full 1600 x 1200.
    void viewSizesComeFromScaledDecodesAndNeverTouchTheFullPixels_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("thumbnail") << QSize(150, 110) << QSize(200, 150);
        QTest::newRow("just above an eighth") << QSize(201, 100) << QSize(400, 300);
        QTest::newRow("large view") << QSize(639, 479) << QSize(800, 600);
        QTest::newRow("half and a bit") << QSize(801, 600) << QSize(1600, 1200);
    }
    void viewSizesComeFromScaledDecodesAndNeverTouchTheFullPixels()
    {
        QFETCH(QSize, target);
        QFETCH(QSize, decoded);
        Picture picture;
        QCOMPARE(loadPictureFile(path(), picture), 0);
        QCOMPARE(picture.size(), kFull);
        QVERIFY(picture.isCompressed());
        QCOMPARE(picture.bitsPerPixel(), 24);

        const QImage view = picture.viewImage(target);
        QCOMPARE(view.size(), decoded);
        // Full pixels count as held only when the view needed the full-size decode, so a reduced
        // view must not fill them in on the side.
        QCOMPARE(picture.fullPixelsHeld(), decoded == kFull);
        if (decoded != kFull)
            QCOMPARE(view.format(), QImage::Format_RGB32);

        // The full pixels are there when asked for, detail and all.
        QCOMPARE(picture.image().size(), kFull);
        // Full pixels come back as RGB888, while reduced views come back as RGB32.
        QCOMPARE(picture.image().format(), QImage::Format_RGB888);
        QVERIFY(test::keepsFullDetail(picture.image()));
    }

    void savingAPictureShownSmallWritesItsFullPixels()
    {
        Picture picture;
        QCOMPARE(loadPictureForView(path(), picture, QSize(160, 120)), 0);
        // Scaling the small view up loses the detail, so detail found later in the saved copy
        // shows that saving decoded the full pixels instead of writing the view.
        QVERIFY(!test::keepsFullDetail(picture.viewImage(QSize(160, 120)).scaled(kFull)));
        const QString copy = folder_.file(QStringLiteral("copy.jpg"));
        QCOMPARE(savePictureJpeg(picture, copy, 2), 0);
        QVERIFY(!picture.fullPixelsHeld()); // writing a file does not keep 36 MB per slot

        Picture written;
        QCOMPARE(loadPictureFile(copy, written), 0);
        QCOMPARE(written.size(), kFull);
        QVERIFY(test::keepsFullDetail(written.image()));
    }

    void writingACopyLeavesTheLoadedPictureCompressedAndUnchanged()
    {
        Picture loaded;
        QCOMPARE(loadPictureFile(path(), loaded), 0);
        // The copy starts out sharing the loaded picture. Drawing on it must detach it into
        // uncompressed pixels with its own content key, while the source keeps only its compressed
        // data.
        Picture drawn = loaded;
        QVERIFY(drawn.samePictureAs(loaded));
        PictureDrawing pen;
        pen.penColour = 0x0000FF; // red in the lowest byte
        pen.penWidth = 20;
        pen.drawInto(drawn, DrawingShape::line(QPointF(0, 600), QPointF(1600, 600)));

        QVERIFY(!drawn.samePictureAs(loaded));
        QVERIFY(!drawn.isCompressed());
        QVERIFY(drawn.contentKey() != loaded.contentKey());
        QVERIFY(loaded.isCompressed());
        // This is checked before loaded.image() below, because that call is the first to ask the
        // source for its full pixels.
        QVERIFY(!loaded.fullPixelsHeld());
        QCOMPARE(drawn.image().pixelColor(800, 600), QColor(Qt::red));
        QVERIFY(loaded.image().pixelColor(800, 600) != QColor(Qt::red));
    }

    void damagedStreamsFailAtLoadNotAtFirstUse()
    {
        QFile source(path());
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        const QString cut = folder_.file(QStringLiteral("cut.jpg"));
        QFile target(cut);
        QVERIFY(target.open(QIODevice::WriteOnly));
        // Keeps only the first two thirds of the bytes, so the stream stops partway through the
        // encoded data.
        target.write(whole.left(whole.size() * 2 / 3));
        target.close();
        Picture picture;
        // Even a small view, which needs only a reduced decode, must report the damage from the
        // load call itself and leave the picture empty.
        QCOMPARE(loadPictureForView(cut, picture, QSize(100, 75)), int(PictureError::ErrorReadingFile));
        QVERIFY(!picture.holdsPicture());
    }

    void aBatchArrivesFileByFileAtItsViewSize()
    {
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << path();
        // The missing file goes in at index 2, so the six readable copies take indices 0, 1 and 3
        // to 6, and there is one loaded signal per path.
        paths.insert(2, folder_.file(QStringLiteral("missing.jpg")));

        PictureBatchLoad batch;
        QSignalSpy loaded(&batch, &PictureBatchLoad::loaded);
        QSignalSpy finished(&batch, &PictureBatchLoad::finished);
        batch.start(paths, QSize(300, 200));
        QVERIFY(batch.isRunning());
        QVERIFY(finished.wait(10000));
        QCOMPARE(loaded.size(), paths.size());
        QList<int> indices;
        for (const QList<QVariant>& arguments : std::as_const(loaded)) {
            const int index = arguments[0].toInt();
            const auto result = arguments[1].value<LoadedPicture>();
            indices << index;
            if (index == 2) {
                QCOMPARE(result.error, int(PictureError::FileNotFound));
                continue;
            }
            QCOMPARE(result.error, 0);
            QVERIFY(!result.picture.fullPixelsHeld());
            // A DCT-scaled decode, or the stored preview that a load before it in the batch made.
            const QSize view = result.picture.viewImage(QSize(300, 200)).size();
            QVERIFY2(view == QSize(400, 300) || view == QSize(512, 384), qPrintable(QStringLiteral("%1x%2").arg(view.width()).arg(view.height())));
        }
        // Indices are sorted before the comparison, so the check does not depend on the order in
        // which results arrive.
        std::sort(indices.begin(), indices.end());
        QCOMPARE(indices, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    }

    void aDroppedBatchDeliversNothingMore()
    {
        PictureBatchLoad batch;
        QSignalSpy loaded(&batch, &PictureBatchLoad::loaded);
        batch.start(QStringList(8, path()), QSize(100, 75));
        batch.cancel();
        QVERIFY(!batch.isRunning());
        batch.start({path()}, QSize(100, 75));
        QSignalSpy finished(&batch, &PictureBatchLoad::finished);
        QVERIFY(finished.wait(10000));
        QTest::qWait(50); // anything of the first batch would have arrived by now too
        // Exactly one result is expected: the single file of the second batch, and none of the
        // eight from the cancelled one.
        QCOMPARE(loaded.size(), 1);
    }

private:
    QString path() const { return folder_.file(QStringLiteral("detail.jpg")); }
    test::TempFolder folder_;
};

// Runs under a core application, without a GUI application object.
QTEST_GUILESS_MAIN(PictureDecodeTest)
#include "PictureDecodeTest.moc"
