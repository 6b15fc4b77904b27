// Marks over a picture must land on the same pixel the recipe's geometry moves that pixel to,
// or a measurement would point beside what it measures once the picture is turned or cropped.
#include "platform/picture/PictureOverlay.h"
#include "platform/picture/Picture.h"
#include "platform/picture/ViewRecipeApply.h"

#include <QPainter>
#include <QTest>

using namespace ortivue;

Q_DECLARE_METATYPE(ortivue::ViewRecipe)

namespace {

// Where the one white pixel of `image` is, or (-1, -1).
QPoint whitePixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == Qt::white)
                return {x, y};
    return {-1, -1};
}

} // namespace

class PictureOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void marksFollowTheRecipeGeometry_data()
    {
        QTest::addColumn<ViewRecipe>("recipe");
        const auto recipe = [](int rotation, bool h, bool v, QRect crop) {
            ViewRecipe r;
            r.rotation = rotation;
            r.flipHorizontal = h;
            r.flipVertical = v;
            r.crop = crop;
            return r;
        };
        QTest::addRow("as filed") << ViewRecipe{};
        QTest::addRow("quarter turn") << recipe(90, false, false, {});
        QTest::addRow("half turn") << recipe(180, false, false, {});
        QTest::addRow("three quarters") << recipe(270, false, false, {});
        QTest::addRow("mirrored") << recipe(0, true, false, {});
        QTest::addRow("upside down") << recipe(0, false, true, {});
        QTest::addRow("cropped") << recipe(0, false, false, QRect(5, 3, 20, 15));
        QTest::addRow("cropped, mirrored and turned") << recipe(90, true, false, QRect(5, 3, 20, 15));
        QTest::addRow("both flips and three quarters") << recipe(270, true, true, QRect(2, 1, 25, 18));
    }
    void marksFollowTheRecipeGeometry()
    {
        QFETCH(ViewRecipe, recipe);
        const QSize size(31, 21);
        for (const QPoint marked : {QPoint(7, 4), QPoint(20, 15), QPoint(12, 9)}) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::black);
            image.setPixelColor(marked, Qt::white);
            const QPoint moved = whitePixel(applyRecipeGeometry(image, recipe));
            const QPointF mapped = recipeGeometryTransform(recipe, size).map(QPointF(marked) + QPointF(0.5, 0.5));
            QCOMPARE(QPointF(moved) + QPointF(0.5, 0.5), mapped);
        }
    }

    // Copies carry the marks; the pixels never change; a mark is painted where it is mapped.
    void marksTravelWithCopiesAndStayOutOfThePixels()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::black);
        Picture picture(image);
        const PictureOverlay overlay{QStringLiteral("k"), QStringLiteral("1"), {{{{5, 15}, {35, 15}}, {}, false}}};
        picture.setOverlay(overlay);
        const Picture copy = picture;
        QCOMPARE(copy.overlay(), overlay);
        QCOMPARE(picture.image(), image);
        picture.setOverlay({});
        QCOMPARE(copy.overlay(), overlay);
        QVERIFY(picture.overlay().isEmpty());

        QImage canvas(80, 60, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        paintOverlay(painter, overlay, QTransform::fromScale(2, 2));
        painter.end();
        QVERIFY(canvas.pixelColor(40, 30).green() > 150); // on the line, twice as large
        QCOMPARE(canvas.pixelColor(40, 10), QColor(Qt::black));
    }
};

QTEST_MAIN(PictureOverlayTest)
#include "PictureOverlayTest.moc"
