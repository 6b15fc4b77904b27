/*
 * Exercises AdjustPanel through a real PictureBox and PictureAdjuster, reading the grey shown at
 * the box centre and the recipe stored for the file. Station builds the whole setup: a SQLite
 * clinic, a grey JPEG in the picture folder, recipe state attached to the loaded picture, and an
 * adjuster linking the panel to the box for that path. Each test drives the panel's widgets with
 * simulated keys and clicks. It then checks the panel's recipe, the shown grey, and the stored
 * recipe's version and values read back through PictureRecipes.
 */
#include "widgets/AdjustPanel.h"
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "history/ShownRecipes.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/ShownGrey.h"
#include "viewer/PictureAdjuster.h"
#include "widgets/PictureBox.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QSize kSize(320, 240);
// Grey 100 on every channel; shown values are compared within 2 levels because the picture is
// saved as JPEG.
constexpr int kGrey = 100;

// A clinic with one filed grey picture, a box showing it as the windows do, and the panel on it.
struct Station {
    // Each test builds its own Station, so each has its own clinic and window.
    ClinicFixture clinic{Backend::Sqlite};
    QString path;
    QWidget window;
    PictureBox* box = nullptr;
    AdjustPanel* panel = nullptr;
    // box and panel are owned by window through the layout; the adjuster is owned here and is
    // built only after both exist.
    std::unique_ptr<PictureAdjuster> adjuster;

    // Returns false at the first failing step; box, panel and adjuster stay null until their steps
    // run, so callers must check the result first.
    bool ready()
    {
        if (!clinic.ok())
            return false;
        path = QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.202403151"));
        QImage grey(kSize, QImage::Format_RGB32);
        grey.fill(QColor(kGrey, kGrey, kGrey));
        if (!grey.save(path, "JPEG", 95))
            return false;
        QList<Picture> pictures(1);
        // loadPictureFile reports success as 0.
        if (loadPictureFile(path, pictures[0]) != 0)
            return false;
        // Recipe state for the path is attached to the loaded picture before the box is given it.
        ShownRecipes::attach(clinic.workstation(), {path}, pictures);
        auto* layout = new QHBoxLayout(&window);
        box = new PictureBox;
        box->setFixedSize(kSize);
        box->setFitMode(FitMode::KeepAspect);
        box->setPicture(pictures[0]);
        panel = new AdjustPanel;
        layout->addWidget(box);
        layout->addWidget(panel);
        adjuster = std::make_unique<PictureAdjuster>(clinic.workstation(), *panel);
        // Pairs the box with the file path under which its recipe is saved and later read by
        // stored().
        adjuster->setTargets({{box, path}});
        window.show();
        // Grey is read only after the window is exposed.
        return QTest::qWaitForWindowExposed(&window);
    }
    // A failed load leaves a default StoredRecipe, and the problem text is dropped.
    StoredRecipe stored()
    {
        PictureHistory history = PictureHistory::of(clinic.workstation());
        StoredRecipe recipe;
        QString problem;
        PictureRecipes(history).load(path, recipe, problem);
        return recipe;
    }
};

} // namespace

class AdjustPanelTest : public QObject {
    Q_OBJECT

private slots:
    void keyStepsShowAtOnceAndAreSaved()
    {
        Station station;
        QVERIFY(station.ready());
        QVERIFY(std::abs(test::shownGreyAtCentre(*station.box) - kGrey) <= 2);
        QSlider* brightness = station.panel->slider(QStringLiteral("brightness"));
        brightness->setFocus();
        QTest::keyClick(brightness, Qt::Key_PageUp); // +10: 25.5 levels
        QTest::keyClick(brightness, Qt::Key_Right);  // +1
        QCOMPARE(station.panel->recipe().brightness, 11);
        // Brightness 11 adds about 11 × 2.55 ≈ 28 levels: grey 100 is shown as about 128.
        QVERIFY2(std::abs(test::shownGreyAtCentre(*station.box) - (kGrey + 28)) <= 2,
                 qPrintable(QString::number(test::shownGreyAtCentre(*station.box))));
        // Each key step is a settled change: two versions.
        QCOMPARE(station.stored().version, 2);
        QCOMPARE(station.stored().recipe.brightness, 11);
    }

    // Typing replaces the selected text, and only Return commits it to the recipe, the slider and
    // the stored file.
    void numbersEnteredAreTakenOnEnter()
    {
        Station station;
        QVERIFY(station.ready());
        QAbstractSpinBox* gamma = station.panel->numberBox(QStringLiteral("gamma"));
        gamma->setFocus();
        gamma->selectAll();
        QTest::keyClicks(gamma, QStringLiteral("2"));
        QTest::keyClick(gamma, Qt::Key_Return);
        QCOMPARE(station.panel->recipe().gamma, 2.0);
        // The gamma slider works in hundredths: 2.0 is 200.
        QCOMPARE(station.panel->slider(QStringLiteral("gamma"))->value(), 200);
        // 255 * (100 / 255) ^ (1 / 2)
        QVERIFY(std::abs(test::shownGreyAtCentre(*station.box) - 160) <= 2);
        QCOMPARE(station.stored().recipe.gamma, 2.0);
    }

    // Rotation then brightness give two saved versions; turned right, the 320×240 picture is shown
    // taller than wide.
    void originalWhileHeldAndResetToNone()
    {
        Station station;
        QVERIFY(station.ready());
        QTest::mouseClick(station.panel->turnRightButton(), Qt::LeftButton);
        station.panel->slider(QStringLiteral("brightness"))->setFocus();
        QTest::keyClick(station.panel->slider(QStringLiteral("brightness")), Qt::Key_PageUp);
        const QSizeF turned = station.box->viewMapping().destination.size();
        QVERIFY(turned.height() > turned.width());
        const int adjusted = test::shownGreyAtCentre(*station.box);
        QVERIFY(adjusted > kGrey + 20);

        // While the original button is held, both the brightness and the rotation are undone on
        // screen; release brings back exactly the adjusted grey.
        QTest::mousePress(station.panel->originalButton(), Qt::LeftButton);
        QVERIFY(std::abs(test::shownGreyAtCentre(*station.box) - kGrey) <= 2);
        QVERIFY(station.box->viewMapping().destination.width() > station.box->viewMapping().destination.height());
        QTest::mouseRelease(station.panel->originalButton(), Qt::LeftButton);
        QCOMPARE(test::shownGreyAtCentre(*station.box), adjusted);
        QCOMPARE(station.stored().version, 2); // holding the original saves nothing

        // Reset saves one more version, 3, whose recipe is the identity.
        QTest::mouseClick(station.panel->resetButton(), Qt::LeftButton);
        QVERIFY(std::abs(test::shownGreyAtCentre(*station.box) - kGrey) <= 2);
        QCOMPARE(station.stored().version, 3);
        QVERIFY(station.stored().recipe.isIdentity());
    }

    void aRecipeThatCannotBeSavedIsToldAndTheLastOneShown()
    {
        Station station;
        QVERIFY(station.ready());
        QSlider* brightness = station.panel->slider(QStringLiteral("brightness"));
        brightness->setFocus();
        QTest::keyClick(brightness, Qt::Key_PageUp);
        const int saved = test::shownGreyAtCentre(*station.box);
        // Renaming picture_audit away makes the save of the next step fail.
        QVERIFY(station.clinic.registerTable().exec(QStringLiteral("alter table picture_audit rename to audit_away")));
        QTest::keyClick(brightness, Qt::Key_PageUp);
        // The failure is told once through the asker; the panel returns to brightness 10 and the
        // box keeps the last saved grey.
        QCOMPARE(station.clinic.asker().questions().size(), 1);
        QVERIFY(
            station.clinic.asker().questions().first().text.contains(QStringLiteral("조정을 저장하지 못하였습니다")));
        QCOMPARE(station.panel->recipe().brightness, 10);
        QCOMPARE(test::shownGreyAtCentre(*station.box), saved);
        QCOMPARE(station.stored().recipe.brightness, 10);
    }

    void aClinicNamesItsOwnPresets()
    {
        Station station;
        QVERIFY(station.ready());
        // setValue changes the sliders without key events; the preset captures sharpen 150 and
        // contrast 20.
        station.panel->slider(QStringLiteral("sharpen"))->setValue(150);
        station.panel->slider(QStringLiteral("contrast"))->setValue(20);
        // The queued input answers the name prompt raised by the save-preset click.
        station.clinic.asker().queueInput(QStringLiteral("X-ray sharpen"));
        QTest::mouseClick(station.panel->savePresetButton(), Qt::LeftButton);
        QCOMPARE(station.panel->presetBox()->count(), 1);
        QCOMPARE(station.panel->presetBox()->itemText(0), QStringLiteral("X-ray sharpen"));

        QTest::mouseClick(station.panel->resetButton(), Qt::LeftButton);
        QVERIFY(station.panel->recipe().isIdentity());
        // Emitting activated acts as a user's choice of the first preset, which reapplies and
        // saves both values.
        emit station.panel->presetBox()->activated(0);
        QCOMPARE(station.panel->recipe().sharpen, 150);
        QCOMPARE(station.panel->recipe().contrast, 20);
        QCOMPARE(station.stored().recipe.sharpen, 150);
    }
};

QTEST_MAIN(AdjustPanelTest)
#include "AdjustPanelTest.moc"
