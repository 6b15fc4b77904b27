/*
 * Checks PictureDrawing and colourFromValue on small in-memory pictures. Colour values decode to
 * QColor with red in the lowest byte, and two special values take their colour from a palette.
 * Shapes land in the expected pixels in copy and invert modes, and drawing in colour turns a
 * greyscale picture into 24-bit colour. Painting through a QPainter must give the same pixels as
 * drawInto, and drawing on a copy must leave the source alone. The helpers build white or
 * patterned RGB888 pictures and count the pixels that differ between two images inside a
 * rectangle.
 */
#include "platform/picture/PictureDrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using namespace ortivue;

namespace {

Picture whitePicture(int width = 60, int height = 40, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    return Picture(image);
}

// Every pixel different from its neighbours, so an inverted pixel cannot pass unseen.
Picture patternPicture()
{
    QImage image(60, 40, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 13) & 255, (y * 29) & 255, (x * y) & 255));
    return Picture(image);
}

// QRect's right() and bottom() are inclusive, so the loops visit every pixel of within. Both
// images must contain that rectangle, and differences in alpha count too, since whole QRgb values
// are compared.
int changedPixels(const QImage& a, const QImage& b, const QRect& within)
{
    int changed = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

} // namespace

// Registers DrawingShape so it can be used as a QTest data column.
Q_DECLARE_METATYPE(DrawingShape)

class PictureDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void colourValues_data();
    void colourValues();
    void blackFollowsApplicationWindowText();
    void copyModeDrawsPenColourIntoPixels();
    void invertModeUndoesItself_data();
    void invertModeUndoesItself();
    void fillStyle();
    void greyPictureTakesColour();
    void screenPaintMatchesPictureDrawing();
    void textLandsInItsBox();
    void drawingOnCopyLeavesOriginal();
};

void PictureDrawingTest::colourValues_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << quint32(192) << QColor(192, 0, 0);
    // 33023 is 0x0080FF, which gives red 255 from the lowest byte, green 128 from the next and
    // blue 0. Likewise, 16711680 is 0xFF0000, which is pure blue.
    QTest::newRow("orange") << quint32(33023) << QColor(255, 128, 0);
    QTest::newRow("yellow") << quint32(8454143) << QColor(255, 255, 128);
    QTest::newRow("blue") << quint32(16711680) << QColor(0, 0, 255);
    QTest::newRow("purple") << quint32(8388736) << QColor(128, 0, 128);
    QTest::newRow("window text follows the palette") << kWindowTextColour << QColor(10, 20, 30);
    QTest::newRow("button text follows the palette") << kButtonTextColour << QColor(40, 50, 60);
}

void PictureDrawingTest::colourValues()
{
    QFETCH(quint32, value);
    QFETCH(QColor, colour);
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(10, 20, 30));
    palette.setColor(QPalette::ButtonText, QColor(40, 50, 60));
    QCOMPARE(colourFromValue(value, palette), colour);
}

void PictureDrawingTest::blackFollowsApplicationWindowText()
{
    const QPalette saved = QGuiApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::WindowText, QColor(70, 0, 90));
    QGuiApplication::setPalette(changed);
    // The one-argument overload reads the application palette, which was just changed.
    const QColor followed = colourFromValue(kWindowTextColour);
    Picture picture = whitePicture();
    PictureDrawing drawing;
    drawing.penColour = kWindowTextColour;
    drawing.penWidth = 3;
    drawing.drawInto(picture, DrawingShape::line({0, 5}, {59, 5}));
    // The palette is restored before the comparisons. A failing QCOMPARE returns at once, and
    // restoring afterwards would leave the changed palette in place for later tests.
    QGuiApplication::setPalette(saved);
    QCOMPARE(followed, QColor(70, 0, 90));
    QCOMPARE(picture.image().pixelColor(30, 5), QColor(70, 0, 90));
}

void PictureDrawingTest::copyModeDrawsPenColourIntoPixels()
{
    Picture picture = whitePicture();
    PictureDrawing drawing;
    drawing.penColour = 192;
    drawing.penWidth = 4;
    drawing.drawInto(picture, DrawingShape::line({5, 20}, {55, 20}));
    QCOMPARE(picture.image().format(), QImage::Format_RGB888);
    // A 4-pixel pen along y = 20 covers row 20 but not row 10, and drawing keeps the RGB888
    // format.
    QCOMPARE(picture.image().pixelColor(30, 20), QColor(192, 0, 0));
    QCOMPARE(picture.image().pixelColor(30, 10), QColor(Qt::white));

    drawing.penWidth = 2;
    // The arguments act as x, y, width and height, which is why the bottom side is found at y =
    // 35, that is 5 + 30.
    drawing.drawInto(picture, DrawingShape::rectangle(10, 5, 40, 30));
    QCOMPARE(picture.image().pixelColor(10, 15), QColor(192, 0, 0)); // left side
    QCOMPARE(picture.image().pixelColor(30, 35), QColor(192, 0, 0)); // bottom side
    // The default fill is transparent, so the inside keeps the white background.
    QCOMPARE(picture.image().pixelColor(30, 12), QColor(Qt::white)); // transparent inside
}

void PictureDrawingTest::invertModeUndoesItself_data()
{
    QTest::addColumn<DrawingShape>("shape");
    QTest::addColumn<int>("width");
    QTest::newRow("line") << DrawingShape::line({3, 4}, {50, 33}) << 1;
    QTest::newRow("thick line") << DrawingShape::line({3, 30}, {50, 7}) << 7;
    QTest::newRow("rectangle") << DrawingShape::rectangle(8, 6, 30, 20) << 1;
    QTest::newRow("thick rectangle") << DrawingShape::rectangle(8, 6, 30, 20) << 4;
    QTest::newRow("ellipse") << DrawingShape::ellipse(5, 5, 45, 28) << 2;
    // This ellipse reaches x = 85 in a 60-pixel-wide picture, so drawing must clip it to the
    // picture.
    QTest::newRow("shape leaving the picture") << DrawingShape::ellipse(40, 20, 45, 28) << 2;
}

void PictureDrawingTest::invertModeUndoesItself()
{
    QFETCH(DrawingShape, shape);
    QFETCH(int, width);
    const Picture original = patternPicture();
    Picture picture = original;
    PictureDrawing rubber;
    rubber.mode = DrawingMode::Invert;
    rubber.penWidth = width;

    rubber.drawInto(picture, shape);
    const QImage once = picture.image();
    // The first draw must change something, otherwise the restore check below would pass
    // trivially.
    QVERIFY(changedPixels(once, original.image(), once.rect()) > 0);
    // Covered pixels are the inverse of what was there, whatever the pen colour.
    for (int y = 0; y < once.height(); ++y)
        for (int x = 0; x < once.width(); ++x)
            if (once.pixel(x, y) != original.image().pixel(x, y))
                QCOMPARE(once.pixel(x, y) & 0xFFFFFF, ~original.image().pixel(x, y) & 0xFFFFFF);

    // A second identical draw must give back the exact source. That holds only if every covered
    // pixel is inverted exactly once and none is blended; a blended pixel would already fail the
    // inverse check above.
    rubber.drawInto(picture, shape);
    QCOMPARE(picture.image(), original.image());
}

void PictureDrawingTest::fillStyle()
{
    PictureDrawing drawing;
    // 32768 is 0x008000, a green pen, and the fill 16711680 is blue. The fill colours the inside
    // at (30, 20), while the corner at (1, 1) lies outside the ellipse and stays white.
    drawing.penColour = 32768;
    drawing.transparentFill = false;
    drawing.fillColour = 16711680;
    Picture picture = whitePicture();
    drawing.drawInto(picture, DrawingShape::ellipse(10, 5, 40, 30));
    QCOMPARE(picture.image().pixelColor(30, 20), QColor(0, 0, 255));
    QCOMPARE(picture.image().pixelColor(1, 1), QColor(Qt::white));
}

void PictureDrawingTest::greyPictureTakesColour()
{
    Picture picture = whitePicture(60, 40, QImage::Format_Grayscale8);
    // Sets 8 bits per pixel to match the greyscale image before drawing.
    picture.setBitsPerPixel(8);
    PictureDrawing drawing;
    drawing.penColour = 192;
    drawing.penWidth = 3;
    drawing.drawInto(picture, DrawingShape::line({0, 10}, {59, 10}));
    // Drawing in colour converts the grey picture to RGB888 and updates its bits per pixel to 24.
    QCOMPARE(picture.image().format(), QImage::Format_RGB888);
    QCOMPARE(picture.bitsPerPixel(), 24);
    QCOMPARE(picture.image().pixelColor(20, 10), QColor(192, 0, 0));
}

void PictureDrawingTest::screenPaintMatchesPictureDrawing()
{
    PictureDrawing drawing;
    drawing.penColour = 33023;
    drawing.penWidth = 7;
    const DrawingShape shape = DrawingShape::line({4, 35}, {57, 3});

    Picture picture = whitePicture();
    drawing.drawInto(picture, shape);

    QImage screen(60, 40, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        drawing.paint(painter, shape);
    }
    // After conversion to RGB888, the QPainter result must match drawInto pixel for pixel.
    QCOMPARE(changedPixels(screen.convertToFormat(QImage::Format_RGB888), picture.image(), screen.rect()), 0);
    // Requires the line to change more than 100 pixels, so the equality above is not just two
    // white images agreeing.
    QVERIFY(changedPixels(picture.image(), whitePicture().image(), screen.rect()) > 100);
}

void PictureDrawingTest::textLandsInItsBox()
{
    PictureDrawing drawing;
    drawing.penColour = 0;
    drawing.fontSize = 14;
    drawing.fontBold = true;
    // The box spans x 10 to 54 and y 8 to 31. Rows 40 and below and columns 0 to 7 lie outside it
    // and must stay white.
    const QRect box(10, 8, 45, 24);
    Picture picture = whitePicture(100, 60);
    drawing.drawInto(picture, DrawingShape::text(box, QStringLiteral("AB")));
    const QImage blank = whitePicture(100, 60).image();
    QVERIFY(changedPixels(picture.image(), blank, box) > 20);
    QCOMPARE(changedPixels(picture.image(), blank, QRect(0, 40, 100, 20)), 0);
    QCOMPARE(changedPixels(picture.image(), blank, QRect(0, 0, 8, 60)), 0);
}

void PictureDrawingTest::drawingOnCopyLeavesOriginal()
{
    const Picture original = whitePicture();
    Picture copy = original;
    PictureDrawing drawing;
    drawing.drawInto(copy, DrawingShape::rectangle(1, 1, 20, 20));
    // Drawing into the copy must leave the source equal to a fresh white picture.
    QCOMPARE(original.image(), whitePicture().image());
    QVERIFY(copy.image() != original.image());

    Picture empty;
    // Drawing into an empty picture leaves it empty instead of creating an image.
    drawing.drawInto(empty, DrawingShape::line({0, 0}, {5, 5}));
    QVERIFY(!empty.holdsPicture());
}

// QTEST_MAIN provides the GUI application whose palette blackFollowsApplicationWindowText changes
// and colourFromValue reads.
QTEST_MAIN(PictureDrawingTest)
#include "PictureDrawingTest.moc"
