/*
 * Exercises PictureBox on real windows: how it scales and caches its view, how tone steps are
 * painted straight into the window's pixels, and how mouse positions are reported in the chosen
 * scale unit. It also covers rubber-band selection, zoom, source and destination rectangles, drag
 * and drop, transitions, and showing a preview until the full decode arrives. The helpers build
 * synthetic pictures with known colours, so a check only has to read one pixel back. Pixels are
 * read back either with grab, which paints the widget afresh, or with the test support functions
 * that read what the window itself holds. Those functions can tell a direct paint into the window
 * apart from a full repaint.
 */
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/ViewRecipeApply.h"
#include "support/DetailedPicture.h"
#include "support/TempFolder.h"
#include "support/WindowPixels.h"
#include "widgets/PictureBox.h"
#include "widgets/Transitions.h"

#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace ortivue;

namespace {

// A picture of four coloured quadrants: red, green / blue, white.
Picture quadrants(int width, int height)
{
    // Each right and bottom fill uses width - width / 2 and height - height / 2 so odd sizes are
    // fully covered; for a width of 5 the left half is 2 pixels and the right half is 3.
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return Picture(image);
}

// A single colour fill, 64 by 48 unless given, for checks that only care about one colour.
Picture plain(QColor colour, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// Takes the picture by value and gives the copy a recipe that sets only brightness.
Picture toned(Picture picture, int brightness)
{
    ViewRecipe recipe;
    recipe.brightness = brightness;
    picture.setRecipe(recipe);
    return picture;
}

// A colour channel of 0 or 255 after `brightness`.
int lifted(int brightness, int channel = 0)
{
    // The tone table is indexed by the input channel value, so lifted(35) is the value a 0 channel
    // becomes at brightness 35, and lifted(35, 255) is the value a 255 channel becomes.
    ViewRecipe recipe;
    recipe.brightness = brightness;
    return toneTable(recipe)[size_t(channel)];
}

QColor shownAt(PictureBox& box, QPoint point)
{
    // grab paints the widget afresh into a pixmap, so this reads what the box's paint code
    // produces now, not what the window last showed.
    return box.grab().toImage().pixelColor(point);
}

void showBox(PictureBox& box, QSize size)
{
    // Waits for the window to be exposed so later paints run against a real on-screen window.
    box.resize(size);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
}

} // namespace

class PictureBoxTest : public QObject {
    Q_OBJECT
private slots:
    void showsThePictureScaledIntoTheBox_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("larger than the box") << QSize(4000, 3000);
        QTest::newRow("smaller than the box") << QSize(20, 16);
    }
    // The same four sample points must hit the right quadrant whether the picture is scaled down
    // from 4000 by 3000 or up from 20 by 16.
    void showsThePictureScaledIntoTheBox()
    {
        QFETCH(QSize, pictureSize);
        PictureBox box;
        box.setPicture(quadrants(pictureSize.width(), pictureSize.height()));
        showBox(box, QSize(150, 110));
        QCOMPARE(shownAt(box, QPoint(20, 20)), QColor(Qt::red));
        QCOMPARE(shownAt(box, QPoint(130, 20)), QColor(Qt::green));
        QCOMPARE(shownAt(box, QPoint(20, 90)), QColor(Qt::blue));
        QCOMPARE(shownAt(box, QPoint(130, 90)), QColor(Qt::white));
    }

    // A 1 by 1 picture stretched over the box must reach both opposite corner pixels; the empty
    // text is only checked to change what an empty box paints.
    void onePixelPictureFillsTheBoxAndEmptyBoxShowsItsText()
    {
        PictureBox box;
        box.setPicture(plain(Qt::yellow, 1, 1));
        showBox(box, QSize(150, 110));
        QCOMPARE(shownAt(box, QPoint(0, 0)), QColor(Qt::yellow));
        QCOMPARE(shownAt(box, QPoint(149, 109)), QColor(Qt::yellow));

        box.clearPicture();
        const QImage blank = box.grab().toImage();
        box.setEmptyText(QStringLiteral("File not found"));
        QVERIFY(box.grab().toImage() != blank);
    }

    // A view made ahead on a loading thread is what the box paints, and only for the pixels
    // it was scaled from; painted, it looks exactly as the box's own scaling would.
    void aViewMadeAheadIsPaintedOnlyForThePixelsItCameFrom()
    {
        // Every pixel gets different channel values, so any difference between two ways of scaling
        // shows up in a whole-image compare.
        QImage noise(800, 600, QImage::Format_RGB888);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixelColor(x, y, QColor((x * 7 + y * 3) % 256, (x * y) % 256, (x + y * 5) % 256));
        const QSize boxSize(153, 115);
        PictureBox own;
        own.setFitMode(FitMode::KeepAspect);
        showBox(own, boxSize);
        own.setPicture(Picture(noise.copy()));
        const QImage scaledByTheBox = own.grab().toImage();

        const Picture picture(noise.copy());
        // Computes the device-pixel size of the whole-picture view for this fit mode and ratio,
        // the same size the box itself asks the picture for.
        const QSize device =
            PictureBox::wholeViewDeviceSize(picture.size(), boxSize, FitMode::KeepAspect, own.devicePixelRatioF());
        // The cache key identifies the exact pixels the kept view is said to be scaled from.
        const qint64 pixels = picture.viewImage(device).cacheKey();
        QImage magenta(device, QImage::Format_RGB32);
        magenta.fill(Qt::magenta);
        const struct {
            qint64 from;
            bool shown;
        } cases[] = {{pixels + 1, false}, {pixels, true}};
        for (const auto& kept : cases) {
            PictureBox box;
            box.setFitMode(FitMode::KeepAspect);
            showBox(box, boxSize);
            const Picture copy = picture;
            copy.keepFittedView(magenta, kept.from);
            box.setPicture(copy);
            // (76, 57) is the middle of the 153 by 115 box.
            QCOMPARE(shownAt(box, QPoint(76, 57)) == QColor(Qt::magenta), kept.shown);
        }

        const Picture ahead(noise.copy());
        // prepareFittedView does what a loading thread does ahead of time; the box must then paint
        // that view, and the result must equal its own scaling pixel for pixel.
        prepareFittedView(ahead, device);
        QVERIFY(!ahead.fittedView(device, ahead.viewImage(device).cacheKey()).isNull());
        PictureBox box;
        box.setFitMode(FitMode::KeepAspect);
        showBox(box, boxSize);
        box.setPicture(ahead);
        QCOMPARE(box.grab().toImage(), scaledByTheBox);
    }

    // viewBuilds counts how often the box rebuilds its scaled view.
    void cachedViewIsNotRebuiltWithoutChange()
    {
        PictureBox box;
        box.setPicture(quadrants(4000, 3000));
        showBox(box, QSize(150, 110));
        box.repaint();
        const int built = box.viewBuilds();
        // Repaints and selecting the box must not rebuild it; a new picture or a new size must
        // rebuild it exactly once each.
        QVERIFY(built >= 1);
        for (int i = 0; i < 3; ++i)
            box.repaint();
        box.setSelected(true);
        box.repaint();
        QCOMPARE(box.viewBuilds(), built);

        box.setPicture(quadrants(400, 300));
        box.repaint();
        QCOMPARE(box.viewBuilds(), built + 1);
        box.resize(160, 120);
        box.repaint();
        QCOMPARE(box.viewBuilds(), built + 2);
    }

    void sliderStepsRewriteTheKeptViewMarginsIncluded()
    {
        // The view is rewritten in place: a narrower picture after a wide one must leave
        // none of the wide one in the margins, and each step shows its own tone.
        PictureBox box;
        box.setFitMode(FitMode::KeepAspect);
        showBox(box, QSize(200, 100));
        ViewRecipe recipe;
        recipe.brightness = 10;
        Picture wide = plain(Qt::green, 200, 100);
        wide.setRecipe(recipe);
        box.setPicture(wide);
        // Entry 0 is what the zero red and blue channels of green become; the 255 green channel is
        // expected to stay 255.
        const uchar brighter = toneTable(recipe)[0];
        QCOMPARE(shownAt(box, QPoint(20, 50)), QColor(brighter, 255, brighter));

        Picture narrow = plain(Qt::red, 50, 100);
        // The first step keeps the wide picture's brightness, so only the picture changes; the
        // second step changes the tone as well.
        for (const int brightness : {10, 30}) {
            recipe.brightness = brightness;
            narrow.setRecipe(recipe);
            box.setPicture(narrow);
            const uchar lifted = toneTable(recipe)[0];
            QCOMPARE(shownAt(box, QPoint(100, 50)), QColor(255, lifted, lifted));
            // The 50 by 100 picture in a 200 by 100 box with kept aspect covers only the middle
            // columns, so x 20 and x 180 are margin and must show black, not the wide green
            // picture left in the rewritten view.
            QCOMPARE(shownAt(box, QPoint(20, 50)), QColor(Qt::black));
            QCOMPARE(shownAt(box, QPoint(180, 50)), QColor(Qt::black));
        }
    }

    // A slider step on the large view paints straight into the window's pixels: they are
    // the kept view's pixels, margins and highlight included, and nothing of the window
    // outside the box is touched.
    void aToneStepShowsInTheWindowWhatTheKeptViewShows_data()
    {
        QTest::addColumn<bool>("ownWindow");
        QTest::newRow("a window of its own") << true;
        QTest::newRow("inside a window") << false;
    }
    void aToneStepShowsInTheWindowWhatTheKeptViewShows()
    {
        QFETCH(bool, ownWindow);
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::magenta));
        window.resize(180, 140);
        // When the box is its own window, the unique_ptr owns it; otherwise the box is created as
        // a child and deleted by window.
        std::unique_ptr<PictureBox> own(ownWindow ? new PictureBox : nullptr);
        PictureBox& box = ownWindow ? *own : *new PictureBox(&window);
        box.setGeometry(30, 20, 120, 90);
        box.setFitMode(FitMode::KeepAspect);
        box.setBackground(QColor(0, 0, 90));
        box.setSelected(true);
        // 160 by 60 scaled into 120 by 90 keeps aspect at 0.75, giving 120 by 45 with about 22
        // pixels of margin above and below. That puts (30, 40) in red, (90, 50) in white, (60, 10)
        // in the margin and row 1 in the selection highlight.
        box.setPicture(toned(quadrants(160, 60), 10)); // wider than the box: margins above and below
        QWidget& shownWindow = ownWindow ? static_cast<QWidget&>(box) : window;
        shownWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shownWindow));
        QVERIFY(!test::shownInWindow(box).isNull());

        // The second setPicture with only another tone acts as a slider step: exactly one rebuild,
        // painted straight into the window.
        const int built = box.viewBuilds();
        box.setPicture(toned(quadrants(160, 60), 35));
        const QImage shown = test::shownInWindow(box);
        QCOMPARE(box.viewBuilds(), built + 1);
        QCOMPARE(shown.pixelColor(30, 40), QColor(255, lifted(35), lifted(35)));  // red
        QCOMPARE(shown.pixelColor(90, 50), QColor(255, 255, 255));                 // white stays white
        QCOMPARE(shown.pixelColor(60, 10), QColor(0, 0, 90));                      // margin
        QCOMPARE(shown.pixelColor(60, 1), QColor(255, 200, 0));                    // highlight
        // What the kept view paints, built afresh beside it.
        QCOMPARE(shown, box.grab().toImage().convertToFormat(shown.format()));
        if (!ownWindow) {
            // The points just outside the box's corners and one near the window's corner must keep
            // the window's magenta background.
            const QImage all = test::windowPixels(box);
            const QRect place = test::placeInWindow(box);
            for (const QPoint outside : {QPoint(5, 5), place.topLeft() - QPoint(1, 1), place.bottomRight() + QPoint(1, 1)})
                QCOMPARE(all.pixelColor(outside), QColor(Qt::magenta));
        }
    }

    // A box partly outside the part of the window its holder shows writes only what is seen
    // of it: the window beyond the holder keeps its own pixels.
    void aToneStepWritesOnlyTheSeenPartOfABox()
    {
        // The holder is 100 wide and the box starts at x 50 and is 100 wide, so only its left
        // half, window x 50 to 99, is seen.
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::magenta));
        window.resize(200, 100);
        auto* holder = new QWidget(&window);
        holder->setGeometry(0, 0, 100, 100);
        auto* box = new PictureBox(holder);
        box->setGeometry(50, 0, 100, 100);
        box->setPicture(toned(plain(Qt::black, 100, 100), 10));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->repaint();

        const int built = box->viewBuilds();
        box->setPicture(toned(plain(Qt::black, 100, 100), 40));
        box->repaint();
        QCOMPARE(box->viewBuilds(), built + 1);
        const QImage all = test::windowPixels(*box);
        // x 75 lies in the seen half and shows the lifted tone; x 100 and x 149 belong to the box
        // but lie beyond the holder, so they keep magenta.
        QCOMPARE(all.pixelColor(75, 50), QColor(lifted(40), lifted(40), lifted(40)));
        QCOMPARE(all.pixelColor(100, 50), QColor(Qt::magenta));
        QCOMPARE(all.pixelColor(149, 50), QColor(Qt::magenta));
    }

    // What a slider step painted straight into the window showed is what a box kept still
    // goes on showing, and where a transition starts from.
    void aToneStepPaintedStraightIsKeptWhenTheBoxMovesOn_data()
    {
        QTest::addColumn<bool>("transition");
        QTest::newRow("kept still") << false;
        QTest::newRow("transition") << true;
    }
    void aToneStepPaintedStraightIsKeptWhenTheBoxMovesOn()
    {
        QFETCH(bool, transition);
        PictureBox box;
        // A 10-second duration keeps the transition running while its first frame is checked.
        box.setTransitionDuration(10000);
        box.setPicture(toned(plain(Qt::black, 96, 72), 20));
        showBox(box, QSize(96, 72));
        box.repaint();
        const int built = box.viewBuilds();
        // This step is painted straight into the window, and the rest of the test checks that
        // later paints start from it.
        box.setPicture(toned(plain(Qt::black, 96, 72), 30));
        box.repaint();
        QCOMPARE(box.viewBuilds(), built + 1);
        const QColor grey(lifted(30), lifted(30), lifted(30));
        QCOMPARE(test::windowPixels(box).pixelColor(48, 36), grey);

        if (transition) {
            box.setPicture(plain(Qt::blue, 96, 72));
            box.repaintWithTransition(1); // wipe to the right: the former view still shows there
            QVERIFY(box.isTransitionRunning());
            QCOMPARE(test::shownInWindow(box).pixelColor(90, 36), grey);
            box.finishTransition();
        } else {
            // With automatic repaint off, setPicture leaves the window as the straight paint left
            // it until repaintView is called.
            box.setAutoRepaint(false);
            box.setPicture(plain(Qt::blue, 96, 72));
            QCOMPARE(test::shownInWindow(box).pixelColor(48, 36), grey);
            box.repaintView();
        }
        // Both branches must end on the new blue picture.
        QCOMPARE(test::shownInWindow(box).pixelColor(90, 36), QColor(Qt::blue));
    }

    void withoutAutomaticRepaintChangesWaitForAnExplicitRepaint()
    {
        PictureBox box;
        box.setPicture(plain(Qt::red));
        showBox(box, QSize(80, 60));
        QCOMPARE(shownAt(box, QPoint(40, 30)), QColor(Qt::red));
        box.setAutoRepaint(false);
        box.setPicture(plain(Qt::blue));
        // Still red: with automatic repaint off, setPicture alone changes nothing on screen.
        QCOMPARE(shownAt(box, QPoint(40, 30)), QColor(Qt::red));
        box.repaintView();
        QCOMPARE(shownAt(box, QPoint(40, 30)), QColor(Qt::blue));
    }

    void mouseIsReportedInTheScaleUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QPointF>("expected");
        // The expected points imply 15 twips per box pixel: (10, 20) pixels is (150, 300) twips.
        QTest::newRow("twips") << int(PictureBox::ScaleUnit::Twips) << QPointF(150, 300);
        QTest::newRow("pixels") << int(PictureBox::ScaleUnit::Pixels) << QPointF(10, 20);
    }
    void mouseIsReportedInTheScaleUnit()
    {
        QFETCH(int, unit);
        QFETCH(QPointF, expected);
        PictureBox box;
        box.setScaleUnit(PictureBox::ScaleUnit(unit));
        showBox(box, QSize(100, 80));
        QSignalSpy downs(&box, &PictureBox::mouseDown);
        QSignalSpy ups(&box, &PictureBox::mouseUp);
        QSignalSpy doubles(&box, &PictureBox::doubleClicked);
        QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
        QTest::mouseRelease(&box, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
        QCOMPARE(downs.size(), 1);
        // Signal arguments are button, modifiers and position, in that order.
        QCOMPARE(downs[0][0].value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(downs[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(downs[0][2].toPointF(), expected);
        QCOMPARE(ups.size(), 1);

        // A click followed by a double click must give exactly one doubleClicked signal.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(10, 20));
        QCOMPARE(doubles.size(), 1);
    }

    void rubberBandReportsItsRectangle()
    {
        PictureBox box;
        box.setPicture(quadrants(200, 160));
        showBox(box, QSize(200, 160));
        QSignalSpy ended(&box, &PictureBox::rubberBandEnded);
        // The band is switched on by the handler of the very press that starts it.
        connect(&box, &PictureBox::mouseDown, &box, [&box] { box.setRubberBandEnabled(true); });
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(60, 40));
        QTest::mouseMove(&box, QPoint(30, 90));
        QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 100));
        QCOMPARE(ended.size(), 1);
        // The band runs from the press at (60, 40) to the release at (10, 100); the move point
        // does not count. Normalised, that is left 10, top 40, 50 by 60 pixels, which at 15 twips
        // per pixel is (150, 600, 750, 900).
        QCOMPARE(ended[0][0].toRectF(), QRectF(150, 600, 750, 900));
    }

    void zoomShowsAPartAndComesBackToTheWholePicture()
    {
        PictureBox box;
        box.setPicture(quadrants(400, 300));
        showBox(box, QSize(200, 150));
        // The 400 by 300 picture fills the 200 by 150 box at half scale, so red covers box pixels
        // up to 100 by 75; a 90 by 60 pixel rectangle, given in twips, lies inside it and zoomed
        // fills the whole box with red.
        box.zoomTo(QRectF(0, 0, 90 * 15, 60 * 15)); // inside the red quadrant
        QVERIFY(box.isZoomed());
        QCOMPARE(shownAt(box, QPoint(5, 5)), QColor(Qt::red));
        QCOMPARE(shownAt(box, QPoint(195, 145)), QColor(Qt::red));

        box.showWholePicture();
        QVERIFY(!box.isZoomed());
        QCOMPARE(shownAt(box, QPoint(195, 145)), QColor(Qt::white));
    }

    void sourceRectangleIsShownInTheDestinationRectangle()
    {
        PictureBox lens;
        lens.setScaleUnit(PictureBox::ScaleUnit::Pixels);
        lens.setPicture(quadrants(400, 300));
        showBox(lens, QSize(100, 100));
        // In pixel units the source is picture pixels 210 to 250 by 160 to 200, inside the white
        // quadrant that starts at (200, 150).
        lens.setSourceRect(QRectF(210, 160, 40, 40)); // white quadrant
        lens.setSourceClipRect(QRectF(210, 160, 40, 40));
        lens.setDestinationRect(QRectF(0, 0, 100, 100));
        // The destination covers the whole box but is clipped to its left 50 columns, so the right
        // half is left unpainted black.
        lens.setDestinationClipRect(QRectF(0, 0, 50, 100));
        QCOMPARE(shownAt(lens, QPoint(10, 50)), QColor(Qt::white));
        QCOMPARE(shownAt(lens, QPoint(90, 50)), QColor(Qt::black)); // outside the destination clip
        // resetViewRects returns to the whole picture, so the top-left quadrant is red again.
        lens.resetViewRects();
        QCOMPARE(shownAt(lens, QPoint(10, 10)), QColor(Qt::red));
    }

    void dropReportsTheBoxItCameFrom()
    {
        PictureBox source;
        PictureBox target;
        source.setPicture(plain(Qt::red));
        showBox(target, QSize(80, 60));
        QSignalSpy dropped(&target, &PictureBox::pictureDropped);

        // The drag data created by one box lets the receiving box report that box as the origin of
        // the drop.
        std::unique_ptr<QMimeData> data(source.createDragData());
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &drop);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped[0][0].value<PictureBox*>(), &source);

        // Something that is not a box is not taken.
        QMimeData text;
        text.setText(QStringLiteral("not a picture"));
        QDragEnterEvent foreign(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &foreign);
        QVERIFY(!foreign.isAccepted());
        QDropEvent foreignDrop(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &foreignDrop);
        QCOMPARE(dropped.size(), 1);
    }

    void everyTransitionRunsToTheNewPicture_data()
    {
        QTest::addColumn<int>("number");
        // Runs every transition number from 0 through kTransitionCount inclusive.
        for (int n = 0; n <= kTransitionCount; ++n)
            QTest::addRow("%d", n) << n;
    }
    void everyTransitionRunsToTheNewPicture()
    {
        QFETCH(int, number);
        PictureBox box;
        // A 40 ms duration lets each transition end well within the 2-second wait below.
        box.setTransitionDuration(40);
        box.setPicture(quadrants(160, 120));
        showBox(box, QSize(96, 72));
        box.repaint();

        // Never shown, just grabbed at the same size, the reference gives the image the box must
        // end on.
        PictureBox reference;
        reference.setPicture(plain(Qt::cyan, 160, 120));
        reference.resize(box.size());

        QSignalSpy finished(&box, &PictureBox::transitionFinished);
        // With automatic repaint off, setPicture does not repaint at once, so the change reaches
        // the screen only through repaintWithTransition.
        box.setAutoRepaint(false);
        box.setPicture(plain(Qt::cyan, 160, 120));
        box.repaintWithTransition(number);
        // The finished signal may already have been emitted before the wait starts; otherwise this
        // waits up to 2 seconds.
        QVERIFY(finished.size() == 1 || finished.wait(2000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!box.isTransitionRunning());
        QCOMPARE(box.grab().toImage(), reference.grab().toImage());
    }

    void aTransitionInProgressPaintsBetweenTheTwoViews()
    {
        PictureBox box;
        box.setTransitionDuration(10000);
        box.setPicture(plain(Qt::red));
        showBox(box, QSize(96, 72));
        box.repaint();
        box.setPicture(plain(Qt::blue));
        box.repaintWithTransition(1); // wipe to the right
        QVERIFY(box.isTransitionRunning());
        QCOMPARE(shownAt(box, QPoint(90, 36)), QColor(Qt::red));
        box.finishTransition();
        QCOMPARE(shownAt(box, QPoint(90, 36)), QColor(Qt::blue));
    }

    void aLargeBoxShowsThePreviewAtOnceAndTheWholePictureWhenItIsDecoded()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("detail.jpg"));
        const QSize full(1600, 1200);
        QVERIFY(test::writeDetailedJpeg(path, full));
        // The first load creates the preview in the thread pool; after waitForDone the second load
        // returns that preview without the full pixels.
        QCOMPARE(loadForHolder(path, QSize(200, 150)).error, 0); // makes the preview
        QThreadPool::globalInstance()->waitForDone();
        const LoadedPicture listed = loadForHolder(path, QSize(200, 150));
        QCOMPARE(listed.error, 0);
        QVERIFY(!listed.picture.fullPixelsHeld());

        // One box pixel per picture pixel: only the decoded picture shows the fine stripes.
        PictureBox box;
        box.setPicture(listed.picture);
        // The size is in logical pixels, so dividing by the device pixel ratio gives one device
        // pixel per picture pixel.
        box.resize(full / box.devicePixelRatioF());
        const QImage meanwhile = box.grab().toImage();
        QVERIFY(!test::keepsFullDetail(meanwhile));
        // The preview shows at once, so the middle is picture, not the black empty background.
        QVERIFY(meanwhile.pixelColor(meanwhile.width() / 2, meanwhile.height() / 2) != QColor(Qt::black));
        // Polls until the full decode has arrived and the box paints the fine stripes.
        QTRY_VERIFY(test::keepsFullDetail(box.grab().toImage()));
    }

    // A box given another picture while the first one is still being decoded for it ends up
    // sharp on the second one.
    void aPictureChangedWhileTheFormerIsDecodedStillGetsSharp()
    {
        test::TempFolder folder;
        const QSize full(1600, 1200);
        QList<LoadedPicture> listed;
        for (const QString& name : {QStringLiteral("first.jpg"), QStringLiteral("second.jpg")}) {
            const QString path = folder.file(name);
            QVERIFY(test::writeDetailedJpeg(path, full));
            QCOMPARE(loadForHolder(path, QSize(200, 150)).error, 0); // makes the preview
            QThreadPool::globalInstance()->waitForDone();
            listed.append(loadForHolder(path, QSize(200, 150)));
            QVERIFY(!listed.last().picture.fullPixelsHeld());
        }

        PictureBox box;
        box.resize(full / box.devicePixelRatioF());
        box.setPicture(listed[0].picture);
        // Painting once is what starts the decode of the first picture.
        box.grab(); // starts decoding the first
        box.setPicture(listed[1].picture);
        // Right after the switch the second picture still shows only its preview.
        QVERIFY(!test::keepsFullDetail(box.grab().toImage()));
        QTRY_VERIFY(test::keepsFullDetail(box.grab().toImage()));
    }
};

QTEST_MAIN(PictureBoxTest)
#include "test_picture_box.moc"
