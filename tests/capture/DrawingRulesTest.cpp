/*
 * Unit tests for the capture drawing rules. They cover default drawing settings, tool-menu choices
 * and the view changes each one requests, and the line width and zoom tables. They also cover
 * colour choice, rubber-band shapes against freehand strokes, the undo stack, text-box sizing and
 * the magnifying lens geometry. Each test drives these objects directly on plain Pictures and
 * inspects pixels or returned values, with no window involved.
 */
#include "capture/DrawingSettings.h"
#include "capture/DrawingStroke.h"
#include "capture/LensGeometry.h"
#include "capture/TextBoxRule.h"
#include "capture/ToolMenu.h"
#include "capture/UndoStack.h"

#include <QGuiApplication>
#include <QTest>

using namespace ortivue;

namespace {

// Makes a plain white RGB888 picture of 100 by 80 pixels for the drawing tests to paint on.
Picture white(int width = 100, int height = 80)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return Picture(image);
}

// Counts only exact colour matches, so anti-aliased edge pixels blended with white are not
// counted.
int pixelsOf(const Picture& picture, QColor colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.image().pixelColor(x, y) == colour;
    return count;
}

} // namespace

class DrawingRulesTest : public QObject {
    Q_OBJECT
private slots:
    void defaultsOfANewWindow()
    {
        const DrawingSettings settings;
        QCOMPARE(settings.Draw_Tool, qint16(DrawingSettings::Pointer));
        // With default settings, freehand strokes later paint QColor(192, 0, 0).
        QCOMPARE(settings.Draw_Color, 192u);
        QCOMPARE(settings.Line_Width, qint16(2));
        QCOMPARE(settings.Zoom_Percent, qint16(150));
        QCOMPARE(settings.fontInformation(),
                 (QStringList{"폰트 :   굴림체", "크기 :   10", "굵게 :   Yes", "기울임 : No", "밑줄 :    No",
                              "중간선 :    No"}));
    }

    void toolMenuChoices_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("workMode");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("zoomOn");
        QTest::addColumn<int>("zoomKind");
        QTest::addColumn<bool>("draggable");
        QTest::addColumn<bool>("lens");

        // Rows read as entry, work mode, checked entry, tool, zoom on, zoom kind, draggable, lens.
        // Outside mode 2, every entry leaves the pointer tool 5 checked at entry 0. In mode 2,
        // entries 6 and 7 keep tool 2 from the earlier rectangle choice.
        QTest::newRow("rectangle outside edit mode gives the pointer") << 3 << 0 << 0 << 5 << false << 0 << false << false;
        QTest::newRow("magnifier in scan mode gives the pointer") << 7 << 1 << 0 << 5 << false << 0 << false << false;
        QTest::newRow("pointer in edit mode can be dragged") << 0 << 2 << 0 << 5 << false << 0 << true << false;
        QTest::newRow("freehand") << 1 << 2 << 1 << 0 << false << 0 << false << false;
        QTest::newRow("straight line") << 2 << 2 << 2 << 1 << false << 0 << false << false;
        QTest::newRow("ellipse") << 4 << 2 << 4 << 3 << false << 0 << false << false;
        QTest::newRow("text") << 5 << 2 << 5 << 4 << false << 0 << false << false;
        QTest::newRow("partial zoom keeps the tool") << 6 << 2 << 6 << 2 << true << 1 << false << false;
        QTest::newRow("magnifier keeps the tool") << 7 << 2 << 7 << 2 << true << 0 << false << true;
    }
    void toolMenuChoices()
    {
        QFETCH(int, entry);
        QFETCH(int, workMode);
        QFETCH(int, checked);
        QFETCH(int, tool);
        QFETCH(bool, zoomOn);
        QFETCH(int, zoomKind);
        QFETCH(bool, draggable);
        QFETCH(bool, lens);

        DrawingSettings settings;
        ToolMenu menu(settings);
        // The earlier rectangle choice and the zoom left on let each row show whether a choice
        // keeps the previous tool and whether it turns zoom off.
        menu.choose(ToolMenu::RectangleEntry, 2); // a tool chosen before
        settings.Zoom_On = true;                   // and a zoom left on
        const ToolMenu::ViewChange change = menu.choose(entry, workMode);

        QCOMPARE(menu.checkedEntry(), checked);
        QCOMPARE(int(settings.Draw_Tool), tool);
        // Outside mode 2 the zoom flag stays as it was left. In mode 2 only the zoom entries keep
        // it on.
        QCOMPARE(settings.Zoom_On, zoomOn || workMode != 2);
        if (zoomOn)
            QCOMPARE(int(settings.Zoom_Kind), zoomKind);
        QCOMPARE(change.largeViewDraggable, draggable);
        QCOMPARE(change.lensVisible, lens);
        QCOMPARE(change.setUpLens, lens);
        // Zoom state is reset only in mode 2, whatever entry is chosen.
        QCOMPARE(change.resetZoomState, workMode == 2);
    }

    void menuValues_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("zoomPercent");
        // Line widths for entries 0, 1, 2 and 5 are 2, 4, 7 and 16. The zoom caption at the same
        // index parses to 150, 200, 250 and 400 percent.
        QTest::newRow("0") << 0 << 2 << 150;
        QTest::newRow("1") << 1 << 4 << 200;
        QTest::newRow("2") << 2 << 7 << 250;
        QTest::newRow("5") << 5 << 16 << 400;
    }
    void menuValues()
    {
        QFETCH(int, entry);
        QFETCH(int, lineWidth);
        QFETCH(int, zoomPercent);
        QCOMPARE(int(DrawingSettings::lineWidthOf(entry)), lineWidth);
        QCOMPARE(int(DrawingSettings::zoomPercentOf(DrawingSettings::zoomCaptions().at(entry))), zoomPercent);
    }

    void blackFollowsTheWindowTextColour()
    {
        DrawingSettings settings;
        // Colour 4 resolves to pure blue (0, 0, 255).
        settings.chooseColour(4);
        QCOMPARE(colourFromValue(settings.Draw_Color), QColor(0, 0, 255));
        // Colour 8 is the entry whose caption is 검정. It resolves to the palette's WindowText
        // colour rather than a fixed value.
        settings.chooseColour(8);
        QCOMPARE(QString::fromUtf8(DrawingSettings::colours()[8].caption), QStringLiteral("검정"));
        QPalette palette;
        palette.setColor(QPalette::WindowText, QColor(10, 20, 30));
        QCOMPARE(colourFromValue(settings.Draw_Color, palette), QColor(10, 20, 30));
    }

    void rubberShapeIsDrawnOnceAtRelease_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("rectangle in edit mode") << int(DrawingSettings::Rectangle) << true << true;
        QTest::newRow("ellipse in edit mode") << int(DrawingSettings::Ellipse) << true << true;
        QTest::newRow("straight line in edit mode") << int(DrawingSettings::StraightLine) << true << true;
        QTest::newRow("rectangle outside edit mode") << int(DrawingSettings::Rectangle) << false << false;
        QTest::newRow("pointer draws nothing") << int(DrawingSettings::Pointer) << true << false;
    }
    void rubberShapeIsDrawnOnceAtRelease()
    {
        QFETCH(int, tool);
        QFETCH(bool, editMode);
        QFETCH(bool, drawn);
        DrawingSettings settings;
        // The pen is blue and 2 wide, so drawn pixels can be counted and the outline's thickness
        // checked.
        settings.chooseColour(4);
        settings.Line_Width = DrawingSettings::lineWidthOf(0);
        Picture picture = white();
        const Picture before = picture;
        DrawingStroke stroke;

        stroke.press(qint16(tool), QPointF(10, 10));
        // A press alone shows no rubber shape until the first move.
        QVERIFY(!stroke.rubberShape());
        for (int step = 1; step <= 5; ++step) {
            // Moves run from (20,18) to (60,50). Every tool except the pointer shows a rubber
            // shape, but the picture itself stays unchanged until release.
            stroke.move(QPointF(10 + step * 10, 10 + step * 8), picture, settings.pen());
            QCOMPARE(stroke.rubberShape().has_value(), tool != DrawingSettings::Pointer);
            QVERIFY(picture.samePictureAs(before)); // only the screen shows it
        }
        if (tool == DrawingSettings::Rectangle)
            QCOMPARE(stroke.rubberShape()->box, QRectF(10, 10, 50, 40));

        // Release draws, and returns true, only for a shape tool in edit mode. The rubber shape is
        // cleared either way.
        QCOMPARE(stroke.release(QPointF(60, 50), editMode, picture, settings.pen()), drawn);
        QVERIFY(!stroke.rubberShape());
        QCOMPARE(picture.samePictureAs(before), !drawn);
        if (drawn)
            QVERIFY(pixelsOf(picture, Qt::blue) > 0);
        if (drawn && tool == DrawingSettings::Rectangle) {
            // One outline of the chosen width: the inside stays white.
            QCOMPARE(picture.image().pixelColor(35, 30), QColor(Qt::white));
            QCOMPARE(picture.image().pixelColor(35, 10), QColor(Qt::blue));
            QCOMPARE(picture.image().pixelColor(35, 14), QColor(Qt::white));
        }
    }

    void freehandGoesIntoThePictureAtOnceInAnyMode()
    {
        DrawingSettings settings;
        Picture picture = white();
        DrawingStroke stroke;
        // Freehand paints each segment into the picture as it moves and never shows a rubber
        // shape.
        stroke.press(DrawingSettings::Freehand, QPointF(5, 5));
        stroke.move(QPointF(50, 5), picture, settings.pen());
        const int afterFirst = pixelsOf(picture, QColor(192, 0, 0));
        QVERIFY(afterFirst > 0);
        QVERIFY(!stroke.rubberShape());
        stroke.move(QPointF(50, 60), picture, settings.pen());
        QVERIFY(pixelsOf(picture, QColor(192, 0, 0)) > afterFirst);
        const Picture drawn = picture;
        // Release adds nothing and returns false even outside edit mode, because the segments are
        // already in the picture.
        QVERIFY(!stroke.release(QPointF(50, 60), false, picture, settings.pen()));
        QVERIFY(picture.samePictureAs(drawn));
    }

    void undoRestoresEarlierPictures()
    {
        UndoStack undo;
        QVERIFY(!undo.undo());
        Picture picture = white();
        QList<QImage> history;
        DrawingSettings settings;
        for (int stroke = 0; stroke < 3; ++stroke) {
            // Pushing before each stroke stores the picture as it was before that stroke. After
            // three pushes TempPage is 3, and undo returns the stored pictures newest first.
            undo.push(picture);
            history << picture.image().copy();
            DrawingStroke line;
            line.press(DrawingSettings::Freehand, QPointF(5, 10 + stroke * 20));
            line.move(QPointF(90, 10 + stroke * 20), picture, settings.pen());
        }
        QCOMPARE(undo.TempPage(), 3);
        QCOMPARE(undo.undo()->image(), history[2]);
        QCOMPARE(undo.undo()->image(), history[1]);
        QCOMPARE(undo.undo()->image(), history[0]);
        QCOMPARE(undo.TempPage(), 0);
        QVERIFY(!undo.undo());
        // clear empties the stack even after a push, so TempPage is back to 0 and nothing is left
        // to undo.
        undo.push(picture);
        undo.clear();
        QCOMPARE(undo.TempPage(), 0);
        QVERIFY(!undo.undo());
    }

    void textBoxGrowsButNeverShrinks()
    {
        // At size 10 the height is 220. The six-character text "  ab  " gives a width of 12*10*12.
        // Growing an empty box for "abc" gives 12*10*13, but a box already 12*10*20 wide keeps
        // that width.
        QCOMPARE(TextBoxRule::height(10), 220);
        QCOMPARE(TextBoxRule::width(10, QStringLiteral("  ab  ")), 12 * 10 * 12);
        const int start = TextBoxRule::width(10, QString());
        QCOMPARE(TextBoxRule::grownWidth(start, 10, QStringLiteral("abc")), 12 * 10 * 13);
        QCOMPARE(TextBoxRule::grownWidth(12 * 10 * 20, 10, QStringLiteral("abc")), 12 * 10 * 20);
    }

    void lensShowsThePartUnderIt()
    {
        // A 165-wide lens at 400 percent shows a 41.25-wide source (165/4). The lens centre
        // (182.5, 232.5) less the offset (0, 50) gives the source centre (182.5, 182.5). At 100
        // percent with no offset, the source equals the lens.
        const QRectF source = LensGeometry::sourceRect(QRectF(100, 150, 165, 165), QPointF(0, 50), 400);
        QCOMPARE(source.width(), 41.25);
        QCOMPARE(source.height(), 41.25);
        QCOMPARE(source.center(), QPointF(100 + 82.5, 100 + 82.5));
        const QRectF same = LensGeometry::sourceRect(QRectF(0, 0, 120, 80), QPointF(0, 0), 100);
        QCOMPARE(same, QRectF(0, 0, 120, 80));
    }

    void lensResizeRefusedAtTenOrLess_data()
    {
        QTest::addColumn<QPointF>("movement");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("grows") << QPointF(20, 10) << true;
        QTest::newRow("shrinks to eleven") << QPointF(-9, -9) << true;
        QTest::newRow("lens width would be ten") << QPointF(-10, 0) << false;
        QTest::newRow("lens height would be ten") << QPointF(0, -10) << false;
    }
    void lensResizeRefusedAtTenOrLess()
    {
        QFETCH(QPointF, movement);
        QFETCH(bool, allowed);
        // At 100 percent the movement is added to both sizes. A resize is refused once any side
        // would be 10 or less, so -9 gives 11 and is allowed, while -10 gives 10 and is refused.
        const LensGeometry::Sizes now{QSizeF(20, 20), QSizeF(50, 50)};
        const auto next = LensGeometry::resized(now, movement, 100);
        QCOMPARE(next.has_value(), allowed);
        if (allowed) {
            QCOMPARE(next->lens, QSizeF(20 + movement.x(), 20 + movement.y()));
            QCOMPARE(next->source, QSizeF(50 + movement.x(), 50 + movement.y()));
        }
        // The source side counts as well: a small source at a high magnification.
        QVERIFY(!LensGeometry::resized({QSizeF(200, 200), QSizeF(12, 12)}, QPointF(-10, 0), 400));
    }
};

// Uses QTEST_MAIN rather than the GUI-less variant, since these tests paint into images and build
// a QPalette.
QTEST_MAIN(DrawingRulesTest)
#include "DrawingRulesTest.moc"
