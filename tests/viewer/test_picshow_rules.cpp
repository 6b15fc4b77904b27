/*
 * Tests the picture show's rules that need no window: PicShowLayout's box placement for one to
 * eight pictures and its width-from-aspect sums, PicShowSequence's slideshow steps and effect
 * numbers, and the checks saveFilePath applies to a typed name. Every expected value is worked out
 * here from a window of 22500 × 18000 twips and 4:3 pictures, then compared with what the rule
 * returns.
 */
#include "viewer/PicShowLayout.h"
#include "viewer/PicShowSave.h"
#include "viewer/PicShowSequence.h"

#include <QTest>

using namespace ortivue;

namespace {
// A window of 1500 × 1200 pixels in twips; 4:3 pictures.
const QSizeF kWindow(22500, 18000);
// At 4:3 a box's width is its height times 4/3, which is the formula the `at` helper uses.
const QSize kPicture(400, 300);
} // namespace

class PicShowRulesTest : public QObject {
    Q_OBJECT
private slots:
    void layoutPlacesEachBox_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("box");
        // Each layout's box height is a share of the window height less 200 twips. h1 = 2·18000/3
        // − 200 = 11800, h2 = 8800, h3 = 5800 and h4 = 4300.
        const double W = kWindow.width(), H = kWindow.height();
        const auto at = [&](double left, double top, double h) { return QRectF(left, top, h * 4 / 3, h); };
        const double h1 = 2 * H / 3 - 200, h2 = H / 2 - 200, h3 = H / 3 - 200, h4 = H / 4 - 200;
        // These centre a box across the left half, the right half or the whole width. For example
        // whole(h1) = (22500 − 15733.3)/2 ≈ 3383.3. For h2 the box is 11733.3 wide, wider than a
        // half of 11250, so leftHalf gives a slightly negative left edge.
        const auto leftHalf = [&](double h) { return (W / 2 - h * 4 / 3) / 2; };
        const auto rightHalf = [&](double h) { return W / 2 + (W / 2 - h * 4 / 3) / 2; };
        const auto whole = [&](double h) { return (W - h * 4 / 3) / 2; };

        // One picture gets a single box two thirds of the window high, centred both ways.
        QTest::newRow("1: centred, two thirds high") << 1 << 0 << at(whole(h1), (H - h1) / 2, h1);
        QTest::newRow("2: left, centred in the full height") << 2 << 0 << at(leftHalf(h2), (H - h2) / 2, h2);
        QTest::newRow("2: right") << 2 << 1 << at(rightHalf(h2), (H - h2) / 2, h2);
        // Three pictures use two rows of half height; the first row holds two boxes side by side.
        QTest::newRow("3: first row right") << 3 << 1 << at(rightHalf(h2), (H / 2 - h2) / 2, h2);
        // An odd last picture is centred across the whole width of its row.
        QTest::newRow("3: last across the whole width") << 3 << 2 << at(whole(h2), H / 2 + (H / 2 - h2) / 2, h2);
        QTest::newRow("4: second row left") << 4 << 2 << at(leftHalf(h2), H / 2 + (H / 2 - h2) / 2, h2);
        QTest::newRow("4: second row right") << 4 << 3 << at(rightHalf(h2), H / 2 + (H / 2 - h2) / 2, h2);
        // Five and six pictures use three rows of a third; seven and eight use four rows of a
        // quarter.
        QTest::newRow("5: last centred on row 3") << 5 << 4 << at(whole(h3), 2 * H / 3 + (H / 3 - h3) / 2, h3);
        QTest::newRow("6: row 3 right") << 6 << 5 << at(rightHalf(h3), 2 * H / 3 + (H / 3 - h3) / 2, h3);
        QTest::newRow("7: first") << 7 << 0 << at(leftHalf(h4), (H / 4 - h4) / 2, h4);
        QTest::newRow("7: last centred on row 4") << 7 << 6 << at(whole(h4), 3 * H / 4 + (H / 4 - h4) / 2, h4);
        QTest::newRow("8: last on row 4 right") << 8 << 7 << at(rightHalf(h4), 3 * H / 4 + (H / 4 - h4) / 2, h4);
    }
    void layoutPlacesEachBox()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QRectF, box);
        const PicShowLayout layout(kWindow);
        const QList<QSize> pictures(count, kPicture);
        // layout returns one box per picture, in the pictures' order.
        const QList<QRectF> boxes = layout.layout(pictures);
        QCOMPARE(boxes.size(), count);
        QCOMPARE(boxes[index], box);
    }

    void countsOutsideOneToEightPlaceNothing()
    {
        const PicShowLayout layout(kWindow);
        // No pictures or more than eight give no boxes at all, and boxHeight for nine is 0.
        QVERIFY(layout.layout({}).isEmpty());
        QVERIFY(layout.layout(QList<QSize>(9, kPicture)).isEmpty());
        QCOMPARE(layout.boxHeight(9), 0.0);
    }

    void widthFollowsThePictureAndIsNotLimited()
    {
        const PicShowLayout layout(kWindow);
        // Panorama 10:1 in a two-column layout: wider than its half, it overlaps the other column.
        const QRectF wide = layout.boxRect(4, 0, QSize(4000, 400));
        QCOMPARE(wide.height(), kWindow.height() / 2 - 200);
        QCOMPARE(wide.width(), wide.height() * 10);
        QVERIFY(wide.right() > kWindow.width() / 2);
        // Twips per pixel that differ in x and y enter the proportions.
        const PicShowLayout stretched(kWindow, 15, 12);
        // An empty picture size falls back to 4:3: 300 × 4/3 = 400.
        QCOMPARE(stretched.widthByAspect(1200, QSize(100, 100)), 1500.0);
        // A box without a picture still gets a size.
        QCOMPARE(layout.widthByAspect(300, QSize()), 400.0);
    }

    void slideshowWalksPicturesAndEffects()
    {
        // With three entries the centre walks 1, 2, 0 and round again. The background entry is one
        // below the centre, and 0 when the centre is 0; the caption is the centre entry as text.
        PicShowSequence sequence(3);
        QList<int> centres, effects, backgrounds, backgroundEffects;
        QStringList captions;
        for (int tick = 0; tick < 8; ++tick) {
            const SlideshowStep step = sequence.tick();
            centres << step.centreEntry;
            effects << step.centreEffect;
            backgrounds << step.backgroundEntry;
            backgroundEffects << step.backgroundEffect;
            captions << step.caption;
        }
        QCOMPARE(centres, (QList<int>{1, 2, 0, 1, 2, 0, 1, 2}));
        // Centre effects count up from 1 and jump from 5 to 14; each background effect is one
        // below its centre effect.
        QCOMPARE(effects, (QList<int>{1, 2, 3, 4, 5, 14, 15, 16}));
        QCOMPARE(backgroundEffects, (QList<int>{0, 1, 2, 3, 4, 13, 14, 15}));
        QCOMPARE(backgrounds, (QList<int>{0, 1, 0, 0, 1, 0, 0, 1}));
        QCOMPARE(captions, (QStringList{"1", "2", "0", "1", "2", "0", "1", "2"}));
    }

    void slideshowEffectsWrapFrom113ToTwo()
    {
        PicShowSequence sequence(5);
        QList<int> effects;
        // 110 ticks: effects 1 to 5 take ticks 0 to 4, and from tick 5 onwards the effect is 14 +
        // (tick − 5). Tick 104 is therefore 113, after which numbering restarts at 2.
        for (int tick = 0; tick < 5 + 100 + 5; ++tick)
            effects << sequence.tick().centreEffect;
        QCOMPARE(effects[104], 113);
        QCOMPARE(effects.mid(105), (QList<int>{2, 3, 4, 5, 14}));
        // Effect 1 can only be the very first one, and 6 to 13 never appear.
        QVERIFY(!effects.contains(1) || effects.indexOf(1) == 0);
        for (int skipped = 6; skipped <= 13; ++skipped)
            QVERIFY(!effects.contains(skipped));
    }

    void slideshowOfOneStaysOnEntryZeroAndRestartsAfterFailure()
    {
        PicShowSequence one(1);
        // A single entry stays on entry 0 on every tick.
        for (int tick = 0; tick < 3; ++tick)
            QCOMPARE(one.tick().centreEntry, 0);

        PicShowSequence three(3);
        three.tick();
        three.tick(); // centre at 2
        // restart makes the next tick begin again at entry 0 with caption "0".
        three.restart();
        const SlideshowStep step = three.tick();
        QCOMPARE(step.centreEntry, 0);
        QCOMPARE(step.caption, QStringLiteral("0"));
    }

    void saveFilePathJoinsFolderNameAndSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refused");
        // The name is trimmed, joined to the folder and given ".jpg". A blank name gives an empty
        // path without counting as refused, while parent references or backslashes give an empty
        // path and set the refused flag.
        QTest::newRow("trimmed") << "  lower molar " << "/clinic/titles/lower molar.jpg" << false;
        QTest::newRow("blank") << "   " << "" << false;
        QTest::newRow("parent folder") << "../escape" << "" << true;
        QTest::newRow("backslash") << "a\\b" << "" << true;
        QTest::newRow("dot dot") << ".." << "" << true;
    }
    void saveFilePathJoinsFolderNameAndSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, refused);
        // Starting the flag at the opposite of the expected value shows that saveFilePath writes
        // it in every case.
        bool wasRefused = !refused;
        QCOMPARE(saveFilePath(QStringLiteral("/clinic/titles"), name, &wasRefused), path);
        QCOMPARE(wasRefused, refused);
    }
};

QTEST_MAIN(PicShowRulesTest)
#include "test_picshow_rules.moc"
