/*
 * Checks applyRecipe and the ViewRecipe helpers against pixel values worked out by hand and
 * against clamping, crop-fit and text-form rules. Pictures are built from small integer grids by
 * greyImage, and read back as grids by levels. Results are compared with within, which allows a
 * tolerance and reports the first mismatch. Data-driven slots pass whole ViewRecipe values through
 * QTest columns, which is why the type is registered as a metatype.
 */
#include "platform/picture/ViewRecipe.h"
#include "platform/picture/ViewRecipeApply.h"

#include <QTest>

using namespace ortivue;

// Needed so that QTest::addColumn<ViewRecipe> and QFETCH can store and fetch recipes as test data.
Q_DECLARE_METATYPE(ortivue::ViewRecipe)

namespace {

using Grid = QList<QList<int>>;

// Each inner list is one row of 0..255 levels, so rows must be non-empty and all as long as the
// first; other formats are made by converting the grey picture.
QImage greyImage(const Grid& rows, QImage::Format format = QImage::Format_Grayscale8)
{
    // Always built as Grayscale8 first, so each byte written below is exactly one pixel.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar(rows.at(y).at(x));
    // Converting to RGB888 or RGB32 copies the grey level into every channel, so the same expected
    // grid holds for all three formats.
    return format == QImage::Format_Grayscale8 ? image : image.convertToFormat(format);
}

// The grey level of every pixel (red channel for colour pictures).
Grid levels(const QImage& image)
{
    Grid rows;
    for (int y = 0; y < image.height(); ++y) {
        QList<int> row;
        for (int x = 0; x < image.width(); ++x)
            row << qRed(image.pixel(x, y));
        rows << row;
    }
    return rows;
}

// Returns true when both grids have the same shape and no cell differs by more than tolerance;
// otherwise fills why with the actual size or the first cell out of range, scanning row by row.
bool within(const Grid& actual, const Grid& expected, int tolerance, QString& why)
{
    // Only the first rows' lengths are compared, which is enough for the rectangular grids that
    // levels produces.
    if (actual.size() != expected.size() || actual.first().size() != expected.first().size()) {
        why = QStringLiteral("size %1x%2").arg(actual.first().size()).arg(actual.size());
        return false;
    }
    for (int y = 0; y < actual.size(); ++y)
        for (int x = 0; x < actual.at(y).size(); ++x)
            if (std::abs(actual.at(y).at(x) - expected.at(y).at(x)) > tolerance) {
                why = QStringLiteral("(%1,%2) is %3, expected %4")
                          .arg(x)
                          .arg(y)
                          .arg(actual.at(y).at(x))
                          .arg(expected.at(y).at(x));
                return false;
            }
    return true;
}

// Starts from a default-constructed recipe, so every field the lambda leaves alone keeps its
// identity value.
ViewRecipe recipe(std::function<void(ViewRecipe&)> set)
{
    ViewRecipe made;
    set(made);
    return made;
}

// Two rows spanning dark to light for the tone steps; kNumbered has distinct values so moves and
// crops can be traced cell by cell.
const Grid kRamp = {{0, 64, 128, 255}, {32, 96, 192, 224}};
const Grid kNumbered = {{10, 20, 30}, {40, 50, 60}};

} // namespace

class ViewRecipeTest : public QObject {
    Q_OBJECT

private slots:
    // Each step on a small picture against values worked out by hand from the step's formula;
    // tolerance 1 level for rounding. Every case runs on grey, 24-bit and 32-bit pixels.
    void stepOnRealPixels_data()
    {
        QTest::addColumn<Grid>("input");
        QTest::addColumn<ViewRecipe>("steps");
        QTest::addColumn<Grid>("expected");
        // The format is stored as an int and cast back to QImage::Format in the test.
        QTest::addColumn<int>("format");
        const QList<QPair<const char*, QImage::Format>> formats = {
            {"grey", QImage::Format_Grayscale8}, {"rgb24", QImage::Format_RGB888}, {"rgb32", QImage::Format_RGB32}};
        // One hand-worked case, before it is multiplied over the three pixel formats.
        struct Case {
            const char* name;
            Grid input;
            ViewRecipe steps;
            Grid expected;
        };
        // Tone cases traced on kRamp: brightness +20 adds 20% of 255, 51, so 64 becomes 115 and
        // 224 clips at 255; contrast +50 scales distance from 128 by 1.5, so 64 becomes 32 and 192
        // becomes 224; gamma 2 gives 255 times the square root of v/255, so 64 becomes 128; invert
        // gives 255 minus v. Rotation turns clockwise, so rotate 90 puts the left column, read
        // bottom to top, as the first row.
        const QList<Case> cases = {
            {"rotate 90", kNumbered, recipe([](ViewRecipe& r) { r.rotation = 90; }), {{40, 10}, {50, 20}, {60, 30}}},
            {"rotate 180", kNumbered, recipe([](ViewRecipe& r) { r.rotation = 180; }), {{60, 50, 40}, {30, 20, 10}}},
            {"rotate 270", kNumbered, recipe([](ViewRecipe& r) { r.rotation = 270; }), {{30, 60}, {20, 50}, {10, 40}}},
            {"flip horizontal",
             kNumbered,
             recipe([](ViewRecipe& r) { r.flipHorizontal = true; }),
             {{30, 20, 10}, {60, 50, 40}}},
            {"flip vertical",
             kNumbered,
             recipe([](ViewRecipe& r) { r.flipVertical = true; }),
             {{40, 50, 60}, {10, 20, 30}}},
            {"crop", kNumbered, recipe([](ViewRecipe& r) { r.crop = QRect(1, 0, 2, 2); }), {{20, 30}, {50, 60}}},
            {"crop, flip, rotate in order",
             kNumbered,
             recipe([](ViewRecipe& r) {
                 // Steps run crop, then flip, then rotate: the crop gives 20 30 / 50 60, the flip
                 // gives 30 20 / 60 50, and the clockwise turn gives 60 30 / 50 20.
                 r.crop = QRect(1, 0, 2, 2);
                 r.flipHorizontal = true;
                 r.rotation = 90;
             }),
             {{60, 30}, {50, 20}}},
            {"brightness +20",
             kRamp,
             recipe([](ViewRecipe& r) { r.brightness = 20; }),
             {{51, 115, 179, 255}, {83, 147, 243, 255}}},
            {"contrast +50",
             kRamp,
             recipe([](ViewRecipe& r) { r.contrast = 50; }),
             {{0, 32, 128, 255}, {0, 80, 224, 255}}},
            {"gamma 2", kRamp, recipe([](ViewRecipe& r) { r.gamma = 2.0; }), {{0, 128, 181, 255}, {90, 156, 221, 239}}},
            {"invert", kRamp, recipe([](ViewRecipe& r) { r.invert = true; }), {{255, 191, 127, 0}, {223, 159, 63, 31}}},
            {"window 140/200",
             kRamp,
             recipe([](ViewRecipe& r) {
                 // Centre 140 and width 200 map 40..240 onto 0..255, so 64 becomes 24/200 of 255,
                 // about 31; 192 becomes 194; 32 clips to 0 and 255 clips to 255.
                 r.windowCentre = 140;
                 r.windowWidth = 200;
             }),
             {{0, 31, 112, 255}, {0, 71, 194, 235}}},
            {"sharpen 100",
             {{50, 50, 50}, {50, 100, 50}, {50, 50, 50}},
             recipe([](ViewRecipe& r) { r.sharpen = 100; }),
             {{50, 37, 50}, {37, 150, 37}, {50, 37, 50}}},
        };
        // Every case is added once per format, with rows named like "crop, rgb24".
        for (const Case& c : cases)
            for (const auto& [formatName, format] : formats)
                QTest::addRow("%s, %s", c.name, formatName) << c.input << c.steps << c.expected << int(format);
    }

    void stepOnRealPixels()
    {
        QFETCH(Grid, input);
        QFETCH(ViewRecipe, steps);
        QFETCH(Grid, expected);
        QFETCH(int, format);
        const QImage source = greyImage(input, QImage::Format(format));
        // A deep copy is taken so a write through the shared source data would show up as a
        // difference.
        const QImage before = source.copy();
        const QImage shown = applyRecipe(source, steps);
        QString why;
        QVERIFY2(within(levels(shown), expected, 1, why), qPrintable(why));
        QCOMPARE(source, before); // the source pixels are never written
        // shownSize must predict the result's size, for example 2x3 turning into 3x2 after a
        // quarter turn.
        QCOMPARE(shown.size(), steps.shownSize(source.size()));
    }

    // A view-sized copy takes the crop scaled from the original's coordinates.
    void cropOnViewSizedCopy()
    {
        // Only the bottom-right quarter, from x 200 and y 100, is made white; the rest stays
        // black.
        QImage full(400, 200, QImage::Format_RGB32);
        full.fill(Qt::black);
        QImage marked = full;
        for (int y = 100; y < 200; ++y)
            for (int x = 200; x < 400; ++x)
                marked.setPixel(x, y, qRgb(255, 255, 255));
        // The view is a quarter of the original's size in each direction.
        const QImage view = marked.scaled(100, 50);
        ViewRecipe crop;
        crop.crop = QRect(200, 100, 200, 100);
        // Passing the original's size lets the crop given in full-size coordinates be scaled by
        // 100/400: 200,100,200,100 becomes 50,25,50,25, which lies wholly in the white quarter.
        const QImage shown = applyRecipe(view, crop, full.size());
        QCOMPARE(shown.size(), QSize(50, 25));
        QCOMPARE(qRed(shown.pixel(0, 0)), 255);
        QCOMPARE(qRed(shown.pixel(49, 24)), 255);
    }

    // 12-bit samples one step of 4 apart stay apart through a narrow window; on 8 bits they
    // would fall on one level.
    void windowOnFullDepth()
    {
        QImage grey16(4, 1, QImage::Format_Grayscale16);
        const quint16 samples[4] = {2000, 2004, 2008, 2012};
        // Raw 16-bit samples are copied straight into the one scan line.
        std::memcpy(grey16.scanLine(0), samples, sizeof samples);
        ViewRecipe window;
        window.windowCentre = 2006;
        // The window spans 1998..2014, so 2000 maps to 2/16 of 255, about 32, and 2012 maps to
        // 14/16, about 223.
        window.windowWidth = 16;
        const QImage shown = applyRecipeToGrey16(grey16, window);
        QCOMPARE(shown.format(), QImage::Format_Grayscale8);
        QString why;
        QVERIFY2(within(levels(shown), {{32, 96, 159, 223}}, 1, why), qPrintable(why));

        // Without a window the samples' own range is spread over 0..255.
        const QImage spread = applyRecipeToGrey16(grey16, ViewRecipe{});
        QVERIFY2(within(levels(spread), {{0, 85, 170, 255}}, 1, why), qPrintable(why));
    }

    void clampingNamesFields_data()
    {
        QTest::addColumn<ViewRecipe>("given");
        QTest::addColumn<ViewRecipe>("clamped");
        QTest::addColumn<QStringList>("named");
        QTest::addRow("in range") << recipe([](ViewRecipe& r) {
            r.brightness = 100;
            r.gamma = 0.1;
        }) << recipe([](ViewRecipe& r) {
            r.brightness = 100;
            r.gamma = 0.1;
        }) << QStringList{};
        // Rotations snap to quarter turns: 45 goes to 90, -90 goes to 270, and 360 goes to 0, the
        // default.
        QTest::addRow("rotation 45") << recipe([](ViewRecipe& r) { r.rotation = 45; })
                                     << recipe([](ViewRecipe& r) { r.rotation = 90; }) << QStringList{"rotation"};
        QTest::addRow("rotation -90") << recipe([](ViewRecipe& r) { r.rotation = -90; })
                                      << recipe([](ViewRecipe& r) { r.rotation = 270; }) << QStringList{"rotation"};
        QTest::addRow("rotation 360") << recipe([](ViewRecipe& r) { r.rotation = 360; }) << ViewRecipe{}
                                      << QStringList{"rotation"};
        // A crop with negative width is dropped altogether, leaving the default crop.
        QTest::addRow("negative crop") << recipe([](ViewRecipe& r) { r.crop = QRect(5, 5, -3, 4); }) << ViewRecipe{}
                                       << QStringList{"crop"};
        QTest::addRow("brightness and contrast") << recipe([](ViewRecipe& r) {
            r.brightness = 300;
            r.contrast = -101;
        }) << recipe([](ViewRecipe& r) {
            r.brightness = 100;
            r.contrast = -100;
        }) << QStringList{"brightness", "contrast"};
        QTest::addRow("gamma zero") << recipe([](ViewRecipe& r) { r.gamma = 0.0; })
                                    << recipe([](ViewRecipe& r) { r.gamma = 0.1; }) << QStringList{"gamma"};
        // A NaN gamma is reset to the default rather than clamped to a bound.
        QTest::addRow("gamma not a number")
            << recipe([](ViewRecipe& r) { r.gamma = std::nan(""); }) << ViewRecipe{} << QStringList{"gamma"};
        QTest::addRow("sharpen") << recipe([](ViewRecipe& r) { r.sharpen = -5; }) << ViewRecipe{}
                                 << QStringList{"sharpen"};
        // Centre and width are both pulled into range but reported under the single name "window".
        QTest::addRow("window once for both values") << recipe([](ViewRecipe& r) {
            r.windowCentre = -4;
            r.windowWidth = 100000;
        }) << recipe([](ViewRecipe& r) {
            r.windowCentre = 0;
            r.windowWidth = 65536;
        }) << QStringList{"window"};
    }

    void clampingNamesFields()
    {
        QFETCH(ViewRecipe, given);
        QFETCH(ViewRecipe, clamped);
        QFETCH(QStringList, named);
        // clampRecipe changes the recipe in place and returns the names of the fields it had to
        // change.
        QCOMPARE(clampRecipe(given), named);
        QVERIFY(given == clamped);
        // A second pass over the clamped recipe must find nothing left to change.
        QCOMPARE(clampRecipe(given), QStringList{}); // a clamped recipe is in range
        if (!named.isEmpty())
            QVERIFY(clampedFieldsText(named).startsWith(QStringLiteral("조정값이 범위를 벗어나")));
    }

    void cropRefusal_data()
    {
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<bool>("fits");
        // A null crop means no crop and always fits.
        QTest::addRow("none") << QRect() << true;
        QTest::addRow("whole picture") << QRect(0, 0, 300, 200) << true;
        QTest::addRow("inside") << QRect(10, 20, 100, 50) << true;
        // On a 300x200 picture a width of 301 runs one column past x 299, and y 200 starts below
        // the last row, 199.
        QTest::addRow("one column too wide") << QRect(0, 0, 301, 200) << false;
        QTest::addRow("left of the picture") << QRect(-1, 0, 10, 10) << false;
        QTest::addRow("below the picture") << QRect(0, 200, 10, 10) << false;
    }

    void cropRefusal()
    {
        QFETCH(QRect, crop);
        QFETCH(bool, fits);
        ViewRecipe r;
        r.crop = crop;
        QCOMPARE(cropFits(r, QSize(300, 200)), fits);
    }

    void textFormRoundTrips_data()
    {
        QTest::addColumn<ViewRecipe>("given");
        QTest::addColumn<QString>("text");
        // The identity recipe writes as an empty string, so only fields that differ from the
        // default are written.
        QTest::addRow("identity") << ViewRecipe{} << QString();
        QTest::addRow("everything")
            << recipe([](ViewRecipe& r) {
                   r.rotation = 270;
                   r.flipHorizontal = r.flipVertical = r.invert = true;
                   r.crop = QRect(1, 2, 30, 40);
                   r.brightness = -5;
                   r.contrast = 12;
                   r.gamma = 1.25;
                   r.sharpen = 100;
                   r.windowCentre = 2048;
                   r.windowWidth = 400;
               })
            << QStringLiteral("rotate=270;fliph=1;flipv=1;crop=1,2,30,40;brightness=-5;contrast=12;gamma=1.25;"
                              "invert=1;sharpen=100;window=2048,400");
    }

    void textFormRoundTrips()
    {
        QFETCH(ViewRecipe, given);
        QFETCH(QString, text);
        QCOMPARE(given.toText(), text);
        QStringList unreadable;
        // Reading back must give an equal recipe and report no key as unreadable.
        QVERIFY(ViewRecipe::fromText(text, &unreadable) == given);
        QCOMPARE(unreadable, QStringList{});
    }

    // A damaged text keeps what it can read and names the rest; keys of a later version are
    // passed over.
    void damagedTextIsReadInPart()
    {
        QStringList unreadable;
        const ViewRecipe read =
            ViewRecipe::fromText(QStringLiteral("rotate=x;brightness=30;crop=1,2;tint=4;gamma=inf"), &unreadable);
        QCOMPARE(read.brightness, 30);
        QCOMPARE(read.rotation, 0);
        QVERIFY(read.crop.isNull());
        QCOMPARE(read.gamma, 1.0);
        QCOMPARE(unreadable, (QStringList{"rotate", "crop", "gamma"}));
    }
};

QTEST_GUILESS_MAIN(ViewRecipeTest)
#include "ViewRecipeTest.moc"
