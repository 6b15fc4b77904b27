/*
 * Drives the capture window's drawing tools, zoom, magnifier and effects through real mouse and
 * key events, using the station helper that opens a frmCaptureOnly and hands back its large
 * picture box. Each test picks a tool with MenuPointSel_Click, acts on the large view, and then
 * checks three things: the picture the view holds, the rubber overlay shown while dragging, and
 * the undo depth that TempPage reports. A drawn change and its undo must fit together, so an undo
 * brings back the pixels from before the stroke exactly.
 */
#include "CaptureWindowStation.h"
#include "capture/RubberShapeOverlay.h"
#include "capture/frmCaptureOnly.h"
#include "widgets/PictureBox.h"

#include <QLineEdit>
#include <QTest>

using namespace ortivue;
using namespace ortivue::test;

// The capture window's drawing tools, zoom and effects, driven by the mouse and keys on real widgets.
class CaptureDrawingWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Both rows drag the same rectangle; the second switches to scan mode after the drag but
    // before the button comes up.
    void rectangleToolShowsOneRubberShapeAndDrawsAtRelease_data()
    {
        QTest::addColumn<bool>("editModeAtRelease");
        QTest::newRow("edit mode") << true;
        QTest::newRow("switched to scan mode before release") << false;
    }
    void rectangleToolShowsOneRubberShapeAndDrawsAtRelease()
    {
        QFETCH(bool, editModeAtRelease);
        Station station(false);
        frmCaptureOnly::Links links;
        links.scan = [] { return ScanResult{20090, {}}; }; // the scanner dialog cancelled
        frmCaptureOnly& window = station.open(links);
        // Later checks compare drawn pixels against white, the colour given here, so drawing shows
        // up against an unmarked picture.
        station.editing(Qt::white);
        window.MenuPointSel_Click(3); // rectangle
        window.MenuColorSel_Click(4); // blue
        PictureBox* large = station.large();
        const Picture before = large->picture();

        // During the whole drag the overlay must hold one rubber shape, and the picture must stay
        // as it was; the shape is filed only at release.
        press(large, QPoint(100, 100));
        for (int step = 1; step <= 6; ++step) {
            dragTo(large, QPoint(100 + step * 20, 100 + step * 15));
            QVERIFY(window.rubberOverlay().shape().has_value());
            QVERIFY(window.rubberOverlay().isVisible());
        }
        QVERIFY(large->picture().samePictureAs(before));
        if (!editModeAtRelease)
            window.MenuModeSel_Click(frmCaptureOnly::ScanMode);
        release(large, QPoint(220, 190));

        // TempPage is 1 in both rows, so an undo page exists even when the release in scan mode
        // draws nothing.
        QVERIFY(!window.rubberOverlay().isVisible());
        QCOMPARE(!large->picture().samePictureAs(before), editModeAtRelease);
        QCOMPARE(window.TempPage(), 1);
        if (editModeAtRelease) {
            // Box point (160,145) lies inside the rectangle pressed at (100,100) and released at
            // (220,190); it stays white, so the rectangle is drawn as an outline, not filled.
            const QPointF corner = large->viewMapping().boxToPicture(QPointF(160, 145));
            QCOMPARE(large->picture().image().pixelColor(corner.toPoint()), QColor(Qt::white)); // inside stays
            // One undo brings back the exact pixels from before the shape and leaves the undo
            // stack empty.
            window.MenuUndo_Click();
            QCOMPARE(large->picture().image(), before.image());
            QCOMPARE(window.TempPage(), 0);
        }
    }

    // Each row picks one shape tool by its menu entry; all are dragged over the same box
    // rectangle.
    void shapeToolsDrawFromPressToRelease_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("straight line") << int(ToolMenu::LineEntry);
        QTest::newRow("rectangle") << int(ToolMenu::RectangleEntry);
        QTest::newRow("ellipse") << int(ToolMenu::EllipseEntry);
    }
    void shapeToolsDrawFromPressToRelease()
    {
        QFETCH(int, entry);
        Station station(false);
        frmCaptureOnly& window = station.open();
        station.editing(Qt::white);
        window.MenuPointSel_Click(entry);
        window.MenuColorSel_Click(4);
        PictureBox* large = station.large();
        const QPoint from(100, 100);
        const QPoint to(300, 260);
        // A press, a drag to the midpoint and a drag to the end point; the overlay must still hold
        // a shape just before release.
        press(large, from);
        dragTo(large, (from + to) / 2);
        dragTo(large, to);
        QVERIFY(window.rubberOverlay().shape().has_value());
        release(large, to);

        // The filed pixels follow the rubber shape shown during the drag: from the press
        // point to the release point, not from the picture's corner.
        const QRectF expected = QRectF(large->viewMapping().boxToPicture(QPointF(from)),
                                       large->viewMapping().boxToPicture(QPointF(to)))
                                    .normalized();
        // Each edge of the painted area must fall within the slack of the box rectangle mapped
        // into picture pixels; the message prints both rectangles when it fails.
        const QRect painted = paintedBounds(large->picture().image(), Qt::white);
        const double slack = 4; // the pen's width and antialiasing
        QVERIFY2(qAbs(painted.left() - expected.left()) <= slack && qAbs(painted.top() - expected.top()) <= slack
                     && qAbs(painted.right() - expected.right()) <= slack
                     && qAbs(painted.bottom() - expected.bottom()) <= slack,
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(painted.x()).arg(painted.y()).arg(painted.width()).arg(painted.height())
                                .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
    }

    // Three freehand strokes, each filed at its release, must come off one at a time in reverse
    // order.
    void freehandStrokesUndoOneByOne()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        station.editing(Qt::white);
        window.MenuPointSel_Click(1);
        PictureBox* large = station.large();
        // history[0] is the untouched picture and each stroke appends one, so after three strokes
        // history[n] is the picture after n strokes.
        QList<QImage> history{large->picture().image()};
        for (int stroke = 0; stroke < 3; ++stroke) {
            const int y = 100 + stroke * 60;
            press(large, QPoint(50, y));
            dragTo(large, QPoint(150, y));
            dragTo(large, QPoint(300, y + 10));
            release(large, QPoint(300, y + 10));
            QVERIFY(large->picture().image() != history.last());
            history << large->picture().image();
            // Once the stroke ends the view shows it from the picture itself.
            QVERIFY(!window.rubberOverlay().isVisible());
            // The pen keeps the view's scale: one picture pixel, two on screen and softened
            // by the smooth enlargement, so the reddest pixel across the stroke is looked for.
            const QImage view = large->grab().toImage();
            // Column x=100 lies on each stroke's first segment, from (50,y) to (150,y); the seven
            // pixels from y-3 to y+3 are scanned, and the one with the lowest green is kept as the
            // stroke's colour.
            QColor shown = view.pixelColor(100, y - 3);
            for (int across = y - 3; across <= y + 3; ++across)
                if (view.pixelColor(100, across).green() < shown.green())
                    shown = view.pixelColor(100, across);
            QVERIFY2(shown.red() > 150 && shown.red() - shown.green() > 80, qPrintable(shown.name()));
        }
        // One undo page per stroke, so three pages.
        QCOMPARE(window.TempPage(), 3);
        // Undoing once gives the picture after two strokes, and two more undos give the original.
        window.MenuUndo_Click();
        QCOMPARE(large->picture().image(), history[2]);
        window.MenuUndo_Click();
        window.MenuUndo_Click();
        QCOMPARE(large->picture().image(), history[0]);
        window.MenuUndo_Click(); // an empty stack does nothing
        QCOMPARE(large->picture().image(), history[0]);
    }

    // Enter must draw the typed text, and Escape must close the box without drawing.
    void textToolDrawsOnEnterOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("Enter draws") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape keeps the picture") << int(Qt::Key_Escape) << false;
    }
    void textToolDrawsOnEnterOnly()
    {
        QFETCH(int, key);
        QFETCH(bool, drawn);
        Station station(false);
        frmCaptureOnly& window = station.open();
        station.editing(Qt::white);
        window.MenuPointSel_Click(5);
        PictureBox* large = station.large();
        const Picture before = large->picture();

        // Pressing on the large view with the text tool opens the text box there.
        press(large, QPoint(80, 80));
        QLineEdit* box = window.dTextBox();
        QVERIFY(box->isVisible());
        const int startWidth = box->width();
        QTest::keyClicks(box, QStringLiteral("caries on 36 and 37"));
        // The box widens as text is typed into it.
        QVERIFY(box->width() > startWidth);
        QTest::keyClick(box, Qt::Key(key));

        QVERIFY(!box->isVisible());
        QCOMPARE(!large->picture().samePictureAs(before), drawn);
        QCOMPARE(box->text(), QStringLiteral("caries on 36 and 37")); // kept for the next use
        // One filled capture slot after the key means the key stayed with the text box and no
        // capture was taken.
        QCOMPARE(station.filledCaptureSlots(), 1); // the key did not act as the capture button
    }

    // Tool 6 zooms to a dragged area; tool 7 then shows the whole picture and brings up the
    // magnifier lens.
    void partialZoomAndMagnifier()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        station.editing(Qt::white);
        PictureBox* large = station.large();
        window.MenuPointSel_Click(6);
        press(large, QPoint(100, 100));
        dragTo(large, QPoint(200, 180));
        release(large, QPoint(200, 180));
        // Releasing the drag from (100,100) to (200,180) leaves the view zoomed into that area.
        QVERIFY(large->isZoomed());
        window.MenuPointSel_Click(7); // choosing again shows the whole picture
        QVERIFY(!large->isZoomed());

        window.MenuZoomPerSel_Click(5); // 400 %, read at the next set-up
        window.MenuPointSel_Click(7);
        QVERIFY(window.Zoom_Lead()->isVisible());
        QCOMPARE(window.Zoom_Lead()->pos(), QPoint(0, 0));
        // Shrinking the lens to ten pixels or less is refused.
        const QSize lensSize = window.Zoom_Lead()->size();
        // The lens is resized by dragging across it. A drag left by the lens width less ten would
        // leave ten pixels, so the size stays. The next drag to x=120, which is 20 to the right of
        // the press, makes the lens 20 wider.
        press(window.Zoom_Lead(), QPoint(100, 100));
        dragTo(window.Zoom_Lead(), QPoint(100 - lensSize.width() + 10, 100));
        QCOMPARE(window.Zoom_Lead()->size(), lensSize);
        dragTo(window.Zoom_Lead(), QPoint(120, 100));
        QCOMPARE(window.Zoom_Lead()->size(), lensSize + QSize(20, 0));

        // Return to live video. The lens must be hidden and Zoom_On cleared.
        window.Capture_Mode_Action(); // bringing the live video back ends the zoom
        QVERIFY(!window.Zoom_Lead()->isVisible());
        QVERIFY(!window.drawingSettings().Zoom_On);
    }

    // Slots 2 and 14 are selected by clicks, and slot 5 is selected while empty. The effect then
    // runs once over every selection.
    void effectsChangeEverySelectedPicture()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        station.fill(2, QColor(200, 50, 50));
        station.fill(14, QColor(50, 200, 50));
        press(window.Capture_Lead(2), QPoint(3, 3));
        press(window.Capture_Lead(14), QPoint(3, 3));
        station.workstation.capture.Pic_Sel[5] = kTrue; // selected but empty: skipped
        const Picture large = station.large()->picture();
        const Picture untouched = window.Capture_Lead(2)->picture();

        window.applyEffect(frmCaptureOnly::MenuNT);

        // The effect maps each channel c to 255-c: (200,50,50) becomes (55,205,205), and
        // (50,200,50) becomes (205,55,205).
        QCOMPARE(window.Capture_Lead(2)->picture().image().pixelColor(5, 5), QColor(55, 205, 205));
        QCOMPARE(window.Capture_Lead(14)->picture().image().pixelColor(5, 5), QColor(205, 55, 205));
        QVERIFY(!window.Capture_Lead(5)->holdsPicture());
        // The large view is not one of the selected slots, so it keeps its picture.
        QVERIFY(station.large()->picture().samePictureAs(large));
        QCOMPARE(untouched.image().pixelColor(5, 5), QColor(200, 50, 50)); // copies stay independent
        // The selection survives the effect, so a second effect works on the same slots.
        QVERIFY(window.Capture_Lead(2)->isSelected());
        // A second effect on slot 14 changes it again from the result of the first.
        window.applyEffect(frmCaptureOnly::MenuES);
        QVERIFY(window.Capture_Lead(14)->picture().image().pixelColor(5, 5) != QColor(205, 55, 205));
    }

};

QTEST_MAIN(CaptureDrawingWindowTest)
#include "CaptureDrawingWindowTest.moc"
