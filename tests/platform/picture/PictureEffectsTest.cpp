/*
 * Checks the PictureEffects functions (flip, mirror, invert, grey, sharpen and emboss) on small
 * generated RGB888 and Grayscale8 pictures. Each effect is wrapped in an Effect value, so free
 * functions and lambdas relying on default arguments can share the same data-driven tests.
 * matchesReferenceOnWidePicture compares every channel of a result with a Reference lambda. That
 * lambda recomputes the expected value from the unchanged picture through sample, which repeats
 * edge pixels for coordinates outside. The remaining tests cover luminance weights, edge contrast,
 * light direction, copies, empty and one-pixel pictures, and RGB32 input.
 */
#include "platform/picture/PictureEffects.h"

#include <QTest>

#include <functional>

using namespace ortivue;

namespace {

using Effect = std::function<void(Picture&)>;

// 3 x 2 pictures whose every channel value is distinct, so any misplaced byte shows.
Picture numberedPicture(QImage::Format format)
{
    QImage image(3, 2, format);
    // Only Grayscale8 is treated as one byte per pixel and every other format as three, so callers
    // pass RGB888 or Grayscale8.
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;
    int value = 10;
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 3 * channels; ++i, value += 7)
            image.scanLine(y)[i] = uchar(value);
    return Picture(image);
}

Picture filledPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// A vertical edge: dark on the left half, bright on the right half.
Picture edgePicture()
{
    QImage image(8, 6, QImage::Format_RGB888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, x < 4 ? QColor(50, 50, 50) : QColor(200, 200, 200));
    return Picture(image);
}

int channelAt(const Picture& picture, int x, int y, int channel = 0)
{
    const int channels = picture.image().format() == QImage::Format_Grayscale8 ? 1 : 3;
    // Reads raw bytes, so it assumes one byte per channel and no alpha, as in RGB888 and
    // Grayscale8.
    return picture.image().constScanLine(y)[x * channels + channel];
}

// Noise, 101 pixels wide: long enough for every vector width, with a ragged tail.
Picture noisePicture(QImage::Format format)
{
    QImage image(101, 7, format);
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width() * channels; ++i) {
            // A fixed linear congruential step starting from a fixed seed, so every run produces
            // the same noise and a failure can be reproduced.
            seed = seed * 1103515245u + 12345u;
            // Keeps bits 23 to 30 of the state, because uchar retains only the low 8 bits of the
            // shifted value.
            image.scanLine(y)[i] = uchar(seed >> 23);
        }
    return Picture(image);
}

// Channel c of the pixel at (x, y), with coordinates outside taken from the nearest edge.
int sample(const QImage& image, int x, int y, int c)
{
    const int channels = image.format() == QImage::Format_Grayscale8 ? 1 : 3;
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    return image.constScanLine(y)[x * channels + c];
}

using Reference = std::function<int(const QImage&, int x, int y, int c)>;

// Rounds towards negative infinity, whereas C++ division truncates towards zero. For example, -5 /
// 4 gives -1, but floorDivide(-5, 4) computes -((5 + 3) / 4) = -2. The divisor must be positive.
int floorDivide(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

// Registers both function types so they can be used as QTest data columns.
Q_DECLARE_METATYPE(Effect)
Q_DECLARE_METATYPE(Reference)

class PictureEffectsTest : public QObject {
    Q_OBJECT

private slots:
    void moveAndInvertPixels_data();
    void moveAndInvertPixels();
    void matchesReferenceOnWidePicture_data();
    void matchesReferenceOnWidePicture();
    void greyLevelsUseLuminance_data();
    void greyLevelsUseLuminance();
    void sharpenRaisesEdgeContrast();
    void embossLightsEdgesFacingTheLight_data();
    void embossLightsEdgesFacingTheLight();
    void effectOnCopyLeavesOriginal_data();
    void effectOnCopyLeavesOriginal();
    void cameraFrameFormatIsAccepted();
};

void PictureEffectsTest::moveAndInvertPixels_data()
{
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("format");
    // Where the value at (x, y) of the source lands, or the inverse in place.
    QTest::addColumn<QPoint>("sourcePixel");
    QTest::addColumn<QPoint>("targetPixel");
    QTest::addColumn<bool>("inverted");
    for (auto [format, name] : {std::pair{QImage::Format_RGB888, "colour"},
                                std::pair{QImage::Format_Grayscale8, "grey"}}) {
        // The picture has two rows, so flipping moves (0, 0) to (0, 1). It has three columns, so
        // mirroring moves (0, 1) to (2, 1).
        QTest::addRow("flip, %s", name) << Effect(flipPicture) << int(format) << QPoint(0, 0) << QPoint(0, 1) << false;
        QTest::addRow("mirror, %s", name) << Effect(mirrorPicture) << int(format) << QPoint(0, 1) << QPoint(2, 1) << false;
        QTest::addRow("invert, %s", name) << Effect(invertPicture) << int(format) << QPoint(1, 0) << QPoint(1, 0) << true;
    }
}

void PictureEffectsTest::moveAndInvertPixels()
{
    QFETCH(Effect, effect);
    QFETCH(int, format);
    QFETCH(QPoint, sourcePixel);
    QFETCH(QPoint, targetPixel);
    QFETCH(bool, inverted);
    const Picture original = numberedPicture(QImage::Format(format));
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;

    Picture picture = original;
    effect(picture);
    // Each effect keeps the pixel format of its input.
    QCOMPARE(int(picture.image().format()), format);
    for (int c = 0; c < channels; ++c) {
        const int before = channelAt(original, sourcePixel.x(), sourcePixel.y(), c);
        QCOMPARE(channelAt(picture, targetPixel.x(), targetPixel.y(), c), inverted ? 255 - before : before);
    }
    QVERIFY(picture.image() != original.image());
    effect(picture); // each of these undoes itself
    QCOMPARE(picture.image(), original.image());
}

void PictureEffectsTest::matchesReferenceOnWidePicture_data()
{
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<Reference>("reference");
    QTest::addColumn<int>("format");
    const Reference flipped = [](const QImage& in, int x, int y, int c) {
        return sample(in, x, in.height() - 1 - y, c);
    };
    const Reference mirrored = [](const QImage& in, int x, int y, int c) {
        return sample(in, in.width() - 1 - x, y, c);
    };
    const Reference inverted = [](const QImage& in, int x, int y, int c) { return 255 - sample(in, x, y, c); };
    // Strength 100 adds a quarter of the difference to the four neighbours.
    const Reference sharpened = [](const QImage& in, int x, int y, int c) {
        const int p = sample(in, x, y, c);
        const int edge = 4 * p - sample(in, x, y - 1, c) - sample(in, x, y + 1, c) - sample(in, x - 1, y, c)
                         - sample(in, x + 1, y, c);
        // For example, p = 100 with neighbours 90, 90, 90 and 91 gives an edge of 39, a quarter of
        // 9 and a result of 109. A negative edge is floored, so -150 adds -38.
        return std::clamp(p + floorDivide(edge, 4), 0, 255);
    };
    // Direction 1 and depth 500: twice the difference from south-west to north-east.
    const Reference embossed = [](const QImage& in, int x, int y, int c) {
        // For example, 200 to the north-east and 50 to the south-west give 128 + 300, which is
        // clamped to 255.
        return std::clamp(128 + 2 * (sample(in, x + 1, y - 1, c) - sample(in, x - 1, y + 1, c)), 0, 255);
    };
    for (auto [format, name] : {std::pair{QImage::Format_RGB888, "colour"},
                                std::pair{QImage::Format_Grayscale8, "grey"}}) {
        QTest::addRow("flip, %s", name) << Effect(flipPicture) << flipped << int(format);
        QTest::addRow("mirror, %s", name) << Effect(mirrorPicture) << mirrored << int(format);
        QTest::addRow("invert, %s", name) << Effect(invertPicture) << inverted << int(format);
        // The lambdas call sharpenPicture and embossPicture with their default arguments. The
        // references above take those defaults to be strength 100, and direction 1 with depth 500.
        QTest::addRow("sharpen, %s", name) << Effect([](Picture& p) { sharpenPicture(p); }) << sharpened
                                           << int(format);
        QTest::addRow("emboss, %s", name) << Effect([](Picture& p) { embossPicture(p); }) << embossed
                                          << int(format);
    }
}

void PictureEffectsTest::matchesReferenceOnWidePicture()
{
    QFETCH(Effect, effect);
    QFETCH(Reference, reference);
    QFETCH(int, format);
    const Picture original = noisePicture(QImage::Format(format));
    Picture picture = original;
    effect(picture);
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;
    // Covers every pixel, including the ragged tail beyond the last full vector, and fails at the
    // first mismatch with its position and both values.
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            for (int c = 0; c < channels; ++c)
                if (sample(picture.image(), x, y, c) != reference(original.image(), x, y, c))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 channel %3: %4 instead of %5")
                                         .arg(x).arg(y).arg(c)
                                         .arg(sample(picture.image(), x, y, c))
                                         .arg(reference(original.image(), x, y, c))));
}

void PictureEffectsTest::greyLevelsUseLuminance_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("level");
    QTest::newRow("white") << QColor(255, 255, 255) << 255;
    QTest::newRow("black") << QColor(0, 0, 0) << 0;
    QTest::newRow("red") << QColor(255, 0, 0) << 77;
    QTest::newRow("green") << QColor(0, 255, 0) << 149;
    // The weights 77, 149 and 29 add up to 255, so white maps to 255 and each pure primary maps to
    // its own weight.
    QTest::newRow("blue") << QColor(0, 0, 255) << 29;
}

void PictureEffectsTest::greyLevelsUseLuminance()
{
    QFETCH(QColor, colour);
    QFETCH(int, level);
    Picture picture = filledPicture(101, 3, colour); // wide enough for the vector loop
    greyPicture(picture);
    // Grey output is a one-channel Grayscale8 image of the same size and reports 8 bits per pixel.
    QCOMPARE(picture.image().format(), QImage::Format_Grayscale8);
    QCOMPARE(picture.bitsPerPixel(), 8);
    QCOMPARE(picture.image().size(), QSize(101, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; ++x)
            QCOMPARE(channelAt(picture, x, y), level);
}

void PictureEffectsTest::sharpenRaisesEdgeContrast()
{
    Picture flat = filledPicture(6, 6, QColor(90, 120, 150));
    const QImage flatBefore = flat.image();
    sharpenPicture(flat);
    // On a flat picture the four neighbours sum to four times the centre, so the edge term is zero
    // and nothing changes.
    QCOMPARE(flat.image(), flatBefore);

    Picture edge = edgePicture();
    // With the default strength, x = 3 has an edge of 4 x 50 - 3 x 50 - 200 = -150, floored to
    // -38, giving 12. At x = 4 the edge is +150, giving +37 and 237. At x = 0 the clamped
    // neighbours all equal the centre.
    sharpenPicture(edge);
    QVERIFY(channelAt(edge, 3, 2) < 50);  // dark side of the edge darker
    QVERIFY(channelAt(edge, 4, 2) > 200); // bright side brighter
    QCOMPARE(channelAt(edge, 0, 2), 50);  // away from the edge unchanged
    QCOMPARE(channelAt(edge, 7, 5), 200);

    Picture untouched = edgePicture();
    // Strength 0 must leave every pixel as it was.
    sharpenPicture(untouched, 0);
    QCOMPARE(untouched.image(), edgePicture().image());
}

void PictureEffectsTest::embossLightsEdgesFacingTheLight_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("edgeLit"); // the light comes from the bright side
    QTest::newRow("north-east (menu setting)") << 1 << true;
    QTest::newRow("east") << 2 << true;
    QTest::newRow("west") << 6 << false;
    QTest::newRow("north: edge parallel to the light") << 0 << false;
}

void PictureEffectsTest::embossLightsEdgesFacingTheLight()
{
    QFETCH(int, direction);
    QFETCH(bool, edgeLit);
    Picture picture = edgePicture();
    // With direction 1, the value at (3, 3) compares (4, 2), which is 200, with (2, 4), which is
    // 50. West reverses that difference to 128 - 300, clamped to 0.
    embossPicture(picture, direction, 500);
    QCOMPARE(channelAt(picture, 0, 3), 128); // flat parts are mid grey
    QCOMPARE(channelAt(picture, 7, 3), 128);
    const int atEdge = channelAt(picture, 3, 3);
    if (edgeLit)
        QCOMPARE(atEdge, 255); // 128 + 2 x 150, clamped
    else if (direction == 0)
        QCOMPARE(atEdge, 128);
    else
        QCOMPARE(atEdge, 0);
}

void PictureEffectsTest::effectOnCopyLeavesOriginal_data()
{
    QTest::addColumn<Effect>("effect");
    QTest::newRow("flip") << Effect(flipPicture);
    QTest::newRow("mirror") << Effect(mirrorPicture);
    QTest::newRow("grey") << Effect(greyPicture);
    QTest::newRow("invert") << Effect(invertPicture);
    QTest::newRow("sharpen") << Effect([](Picture& p) { sharpenPicture(p); });
    QTest::newRow("emboss") << Effect([](Picture& p) { embossPicture(p); });
}

void PictureEffectsTest::effectOnCopyLeavesOriginal()
{
    QFETCH(Effect, effect);
    const Picture original = numberedPicture(QImage::Format_RGB888);
    // copy() takes a deep copy, so the comparison below would catch writes into pixel data that
    // the two pictures still share.
    const QImage before = original.image().copy();
    Picture copy = original;
    effect(copy);
    QVERIFY(copy.image() != original.image());
    QCOMPARE(original.image(), before);

    Picture empty;
    // Every effect must accept an empty picture and leave it empty.
    effect(empty);
    QVERIFY(!empty.holdsPicture());

    QImage single(1, 1, QImage::Format_RGB888);
    single.fill(QColor(10, 20, 30));
    Picture tiny(single);
    // In a 1 x 1 picture every neighbour lies outside, so sharpen and emboss read only repeated
    // edge values; the size must stay 1 x 1.
    effect(tiny);
    QCOMPARE(tiny.image().size(), QSize(1, 1));
}

void PictureEffectsTest::cameraFrameFormatIsAccepted()
{
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(QColor(10, 100, 200));
    Picture picture(frame);
    invertPicture(picture);
    // RGB32 input comes back as RGB888, and (10, 100, 200) inverts to (245, 155, 55).
    QCOMPARE(picture.image().format(), QImage::Format_RGB888);
    QCOMPARE(picture.image().pixelColor(2, 2), QColor(245, 155, 55));
}

// Runs under a core application, without a GUI application object.
QTEST_GUILESS_MAIN(PictureEffectsTest)
#include "PictureEffectsTest.moc"
