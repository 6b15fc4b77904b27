#include "capture/frmCaptureOnly.h"
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "platform/picture/PictureFile.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/ClinicFixture.h"
#include "widgets/AdjustPanel.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// Whether the box shows its picture standing (taller than wide), as a quarter turn does.
bool standing(PictureBox* box)
{
    const QSizeF shown = box->viewMapping().destination.size();
    return shown.height() > shown.width();
}

// The capture window of a clinic with a register, holding a visit's filed pictures in slots
// 1 and 2 and an unfiled one in slot 3; the large view shows slot 2's picture.
struct CaptureClinic {
    ClinicFixture clinic{Backend::Sqlite};
    StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
    std::unique_ptr<QSettings> deviceSettings;
    std::unique_ptr<frmCaptureOnly> window;
    QStringList paths;

    bool ready()
    {
        if (!clinic.ok())
            return false;
        deviceSettings = std::make_unique<QSettings>(QDir(clinic.dataDir()).filePath(QStringLiteral("device.ini")),
                                                     QSettings::IniFormat);
        window =
            std::make_unique<frmCaptureOnly>(clinic.workstation(), devices, *deviceSettings, frmCaptureOnly::Links{});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        CaptureState& capture = clinic.workstation().capture;
        capture.Cur_ChtNo = QStringLiteral("777");
        for (int slot = 1; slot <= 3; ++slot) {
            const QString name = QStringLiteral("20240315%1").arg(slot);
            const QString path = QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.") + name);
            QImage grey(320, 240, QImage::Format_RGB32);
            grey.fill(QColor(100, 100, 100));
            Picture picture;
            if (!grey.save(path, "JPEG", 95) || loadPictureFile(path, picture) != 0)
                return false;
            window->setSlotPicture(slot, picture);
            capture.Pic_In[slot] = kTrue;
            if (slot < 3) {
                capture.Pic_Nm[slot] = name;
                capture.Pic_No[slot] = qint16(slot);
            }
            paths << path;
        }
        window->setSlotPicture(0, window->Capture_Lead(2)->picture());
        return true;
    }
    QAction* entry() const { return window->MenuMode()->findChild<QAction*>(QStringLiteral("MenuAdjust")); }
    int storedRotation(int slot)
    {
        PictureHistory history = PictureHistory::of(clinic.workstation());
        StoredRecipe stored;
        QString problem;
        PictureRecipes(history).load(paths[slot - 1], stored, problem);
        return stored.version == 0 ? -1 : stored.recipe.rotation;
    }
};

} // namespace

class CaptureAdjustTest : public QObject {
    Q_OBJECT

private slots:
    // The real menu entry opens the panel on the selected filed pictures and the large view
    // showing one of them; an unfiled picture has no recipe to keep and is left out.
    void theMenuEntryOpensThePanelOnTheSelectedFiledPictures()
    {
        CaptureClinic c;
        QVERIFY(c.ready());
        QAction* entry = c.entry();
        QVERIFY(entry);
        CaptureState& capture = c.clinic.workstation().capture;

        capture.Pic_Sel[3] = kTrue; // only the unfiled picture: told, no panel
        entry->trigger();
        QCOMPARE(c.clinic.asker().questions().size(), 1);
        QCOMPARE(c.clinic.asker().questions()[0].text, QStringLiteral("조정할 저장된 그림을 선택하세요."));
        QVERIFY(!c.window->findChild<AdjustPanel*>());

        capture.Pic_Sel[2] = kTrue;
        entry->trigger();
        auto* panel = c.window->findChild<AdjustPanel*>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QTest::mouseClick(panel->turnRightButton(), Qt::LeftButton);
        QVERIFY(standing(c.window->Capture_Lead(2)));
        QVERIFY(standing(c.window->Capture_Lead(0)));
        QVERIFY(!standing(c.window->Capture_Lead(1)));
        QVERIFY(!standing(c.window->Capture_Lead(3)));
        QCOMPARE(c.storedRotation(2), 90);
        QCOMPARE(c.storedRotation(1), -1);
        QCOMPARE(c.storedRotation(3), -1);
        QCOMPARE(c.clinic.asker().questions().size(), 1);
    }
};

QTEST_MAIN(CaptureAdjustTest)
#include "CaptureAdjustTest.moc"
