/*
 * Drives the capture window through Station and synthetic input. The tests cover its layout and
 * toolbar, the capture keys and burst capture, a lost camera, scan mode and scan errors, device
 * profiles, handing a selection to the viewer or to the history, closing, and filed-name labels.
 * Each test builds its own Station, so no workstation state or temporary folder carries over from
 * one test to the next. Most input is delivered synchronously and checked at once. Live frames,
 * background decodes and window deletion come later, so they are waited for with QTRY_VERIFY,
 * signal spies or a polling timer. Each data-driven test pairs a _data slot that adds rows with a
 * slot that QFETCHes them.
 */
#include "workstation/Workstation.h"
#include "camera/DeviceSettingsStore.h"
#include "camera/Module_W_IC.h"
#include "capture/CaptureWindowHost.h"
#include "camera/LiveVideoView.h"
#include "capture/RubberShapeOverlay.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/DecodeError.h"
#include "platform/scan/SaneSession.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "support/DetailedPicture.h"
#include "support/SaneTestBackend.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"
#include "CaptureWindowStation.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ortivue;
using namespace ortivue::test;

// How a button's picture looks: its mean colourfulness (largest minus smallest channel)
// and its mean distance in lightness from the button's face, over the picture's area.
struct IconLook {
    double colour = 0;
    double contrast = 0;
};
// The background is sampled at x = 1, mid-height, on the assumption that this point lies outside
// the icon. The measured area is iconSize centred on the grabbed face. As an example, the pixel
// (200, 50, 40) adds 160 to colour.
IconLook iconLook(QToolButton* button)
{
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = face.pixelColor(1, face.height() / 2);
    QRect area(QPoint(0, 0), button->iconSize());
    area.moveCenter(QRect(QPoint(0, 0), face.size()).center());
    IconLook look;
    int pixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = face.pixelColor(x, y);
            look.colour += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            look.contrast += std::abs(c.lightness() - background.lightness());
            ++pixels;
        }
    // max(1, pixels) avoids dividing by zero when the icon size is empty.
    look.colour /= std::max(1, pixels);
    look.contrast /= std::max(1, pixels);
    return look;
}

class CaptureWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensInCaptureModeWithLiveVideo()
    {
        Station station;
        // Cur_ChtNo is set before opening; the blank chart-number field in the title below shows
        // that opening clears it.
        station.workstation.capture.Cur_ChtNo = QStringLiteral("stale");
        frmCaptureOnly& window = station.open();

        // The geometry tests below depend on this fixed size.
        QCOMPARE(window.size(), QSize(800, 577));
        QCOMPARE(station.workstation.globals.CaptureWin_On, kTrue);
        QCOMPARE(station.workstation.captureOptions.Live_On, kTrue);
        QVERIFY(window.videoInFront());
        QVERIFY(window.ICImagingControl1().liveVideoRunning());
        // Frames arrive asynchronously, so the check polls until at least one has been shown.
        QTRY_VERIFY(window.videoView()->framesShown() > 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tolmex_Snapline [챠트번호 :    성명 :     일자 : %1 ]")
                                           .arg(station.workstation.capture.Cur_Ymd));
        QCOMPARE(station.workstation.capture.Cur_Ymd.size(), 8);
        QVERIFY(window.MenuModeSel(0)->isChecked());
        QVERIFY(window.Menu_BoardSet(0)->isChecked());
        QCOMPARE(window.CaptureCom(frmCaptureOnly::CaptureButton)->text(), QStringLiteral("Foot   Pedal"));
    }

    void loadedPicturesArriveInTheirSlotsDecodedAtSlotSize()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        const QString file = station.folder.file(QStringLiteral("detail.jpg"));
        QVERIFY(test::writeDetailedJpeg(file, QSize(1600, 1200)));
        QMap<int, QString> files;
        // The same 1600 x 1200 file goes into slots 1 to 8 and into slot 12.
        for (const int slot : {1, 2, 3, 4, 5, 6, 7, 8, 12})
            files.insert(slot, file);

        window.loadSlotPictures(files);
        for (auto entry = files.cbegin(); entry != files.cend(); ++entry) {
            PictureBox* box = window.Capture_Lead(entry.key());
            // Decoding runs in the background, so each slot is polled until its picture arrives.
            QTRY_VERIFY(box->holdsPicture());
            QCOMPARE(box->picture().size(), QSize(1600, 1200));
            // Painted from the scaled decode: the full pixels were never made.
            const QImage shown = box->grab().toImage();
            QVERIFY(!box->picture().fullPixelsHeld());
            QVERIFY(shown.pixelColor(shown.rect().center()) != QColor(Qt::black));
        }
        QCOMPARE(window.slotPicture(12).size(), QSize(1600, 1200));

        // A visit cleared before its pictures arrived leaves its slots empty.
        window.Form_Clear();
        // Form_Clear2 runs right after the load starts, before any picture can arrive. The 500 ms
        // wait gives late decodes time to land, and then all slots 0 to 20 must still be empty.
        window.loadSlotPictures(files);
        window.Form_Clear2();
        QTest::qWait(500);
        for (int slot = 0; slot <= 20; ++slot)
            QVERIFY2(!window.Capture_Lead(slot)->holdsPicture(), qPrintable(QString::number(slot)));
    }

    void captureButtonShowsItsWholeCaption()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        QToolButton* button = window.CaptureCom(frmCaptureOnly::CaptureButton);
        QCOMPARE(button->text(), QStringLiteral("Foot   Pedal"));
        // The caption must fit with a margin of 4 pixels in total.
        QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width() - 4);
    }

    void holdersSitAtTheirPlaces_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("pixels");
        // The large view measures 639 x 479, the same area the letterbox test below measures
        // against.
        QTest::newRow("large view") << 0 << QRect(0, 50, 639, 479);
        QTest::newRow("first large thumbnail") << 1 << QRect(644, 52, 153, 117);
        QTest::newRow("fourth large thumbnail") << 4 << QRect(644, 412, 153, 117);
        QTest::newRow("first small thumbnail") << 5 << QRect(546, 2, 61, 46);
        QTest::newRow("last small thumbnail") << 8 << QRect(732, 2, 61, 46);
        QTest::newRow("first reference slot") << 9 << QRect(0, 530, 62, 47);
        QTest::newRow("last reference slot") << 20 << QRect(704, 530, 62, 47);
    }
    void holdersSitAtTheirPlaces()
    {
        QFETCH(int, slot);
        QFETCH(QRect, pixels);
        Station station(false);
        station.open();
        QCOMPARE(station.window->Capture_Lead(slot)->geometry(), pixels);
    }

    // A locked toolbar button must read as locked: its picture greyer and fainter than the
    // same button's picture when it can be pressed.
    void disabledButtonsLookDisabled_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("report") << int(frmCaptureOnly::Report);
        QTest::newRow("save") << int(frmCaptureOnly::Save);
        QTest::newRow("bookmark") << int(frmCaptureOnly::Bookmark);
    }
    void disabledButtonsLookDisabled()
    {
        QFETCH(int, index);
        Station station(false);
        frmCaptureOnly& window = station.open();
        QToolButton* button = window.CaptureCom(index);
        QVERIFY(!button->isEnabled());
        const IconLook locked = iconLook(button);
        // The same button is enabled so that its pressable look is compared against its locked
        // look.
        button->setEnabled(true);
        const IconLook pressable = iconLook(button);
        QVERIFY2(locked.colour < 0.5 * pressable.colour, qPrintable(QString::number(locked.colour)));
        // Qt's own greying keeps about two thirds of the contrast: too close to the enabled look.
        QVERIFY2(locked.contrast < 0.5 * pressable.contrast,
                 qPrintable(QStringLiteral("%1 against %2").arg(locked.contrast).arg(pressable.contrast)));
    }

    void toolbarTooltipsAndLinkedButtons()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        QCOMPARE(window.CaptureCom(frmCaptureOnly::Close)->toolTip(), QStringLiteral("기본 화면으로 돌아가기"));
        QCOMPARE(window.CaptureCom(frmCaptureOnly::Extra)->toolTip(),
                 QStringLiteral("추가기능(모드, 폰트, 선그리기, 문자쓰기 등)"));
        QCOMPARE(window.CaptureCom(frmCaptureOnly::Extra)->geometry(), QRect(768, 530, 31, 47));
        // Every toolbar index from 0 to 12 except 4 must have a tooltip.
        for (int index = 0; index <= 12; ++index)
            if (index != 4)
                QVERIFY2(!window.CaptureCom(index)->toolTip().isEmpty(), qPrintable(QString::number(index)));
        QVERIFY(!window.CaptureCom(frmCaptureOnly::Save)->isEnabled());
        QVERIFY(!window.CaptureCom(frmCaptureOnly::Bookmark)->isEnabled());

        int saveShown = 0;
        int pickerShown = 0;
        frmCaptureOnly::Links links = station.links();
        links.showSaveDialog = [&] { ++saveShown; };
        links.showVisitPicker = [&] {
            ++pickerShown;
            // Checked inside the picker link, so Call_Mode must already be 9 when the picker is
            // called.
            QCOMPARE(station.workstation.program.Call_Mode, qint16(9));
        };
        station.workstation.program.Sel_ChtNo = QStringLiteral("old");
        // With showSaveDialog and showVisitPicker now linked, Save becomes enabled; before this,
        // both Save and Bookmark were locked.
        window.setLinks(links);
        QVERIFY(window.CaptureCom(frmCaptureOnly::Save)->isEnabled());
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::Save), Qt::LeftButton);
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::Bookmark), Qt::LeftButton);
        QCOMPARE(saveShown, 1);
        QCOMPARE(pickerShown, 1);
        QCOMPARE(station.workstation.program.Sel_ChtNo, QString()); // cleared before the picker
    }

    void captureKeysTakeFrames_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("textBoxOpen");
        QTest::addColumn<int>("taken");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << false << 1;
        QTest::newRow("F8") << int(Qt::Key_F8) << false << 1;
        // Keys other than Enter, Space and F8 take nothing. An Enter typed into the open text box
        // goes to the box and takes nothing either.
        QTest::newRow("another key") << int(Qt::Key_A) << false << 0;
        QTest::newRow("Enter while the text box is open") << int(Qt::Key_Return) << true << 0;
    }
    void captureKeysTakeFrames()
    {
        QFETCH(int, key);
        QFETCH(bool, textBoxOpen);
        QFETCH(int, taken);
        Station station;
        frmCaptureOnly& window = station.open();
        if (textBoxOpen)
            window.dTextBox()->show();
        QWidget* target = textBoxOpen ? static_cast<QWidget*>(window.dTextBox())
                                      : window.CaptureCom(frmCaptureOnly::CaptureButton);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(station.filledCaptureSlots(), taken);
        if (taken)
            QCOMPARE(window.Capture_Lead(1)->picture().width(), 640); // the full frame, not a thumbnail
    }

    void burstFillsFromTheFirstFreeSlot()
    {
        Station station(true, 0, QStringLiteral("RGB24 1280x720"));
        frmCaptureOnly& window = station.open();
        // The plain picture in slot 3 is 320 wide. After the burst, its width of 1280 shows that
        // the burst wrote over it.
        station.fill(3, Qt::red);
        window.Option2()->setChecked(true);
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::CaptureButton), Qt::LeftButton);
        // A single click with Option2 checked fills all eight capture slots.
        QCOMPARE(station.filledCaptureSlots(), 8);
        QCOMPARE(window.Capture_Lead(3)->picture().width(), 1280); // the red picture was replaced
        // Eight distinct frames, one per slot, not the newest frame eight times.
        for (int a = 1; a <= 8; ++a)
            for (int b = a + 1; b <= 8; ++b)
                QVERIFY2(window.Capture_Lead(a)->picture().image() != window.Capture_Lead(b)->picture().image(),
                         qPrintable(QStringLiteral("slots %1 and %2").arg(a).arg(b)));
        // After a burst the live video stays in front and the large view stays empty.
        QVERIFY(window.videoInFront());
        QVERIFY(!window.Capture_Lead(0)->holdsPicture());
    }

    void wideLiveVideoIsLetterboxedLikeItsStills()
    {
        Station station(true, 0, QStringLiteral("RGB24 1280x720"));
        frmCaptureOnly& window = station.open();
        QTRY_VERIFY(window.videoView()->framesShown() > 0);
        const QImage shown = window.videoView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // 1280 x 720 in 639 x 479: 359 rows of picture between two black bands of 60.
        auto rowIsBlack = [&shown](int y) {
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != qRgb(0, 0, 0))
                    return false;
            return true;
        };
        for (const int y : {0, 30, 55, shown.height() - 56, shown.height() - 1})
            QVERIFY2(rowIsBlack(y), qPrintable(QString::number(y)));
        QVERIFY(!rowIsBlack(shown.height() / 2));
    }

    void noCameraOrLostCameraTakesNothing_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::newRow("no camera remembered") << false;
        QTest::newRow("camera unplugged while live") << true;
    }
    void noCameraOrLostCameraTakesNothing()
    {
        QFETCH(bool, camera);
        Station station(camera);
        frmCaptureOnly& window = station.open();
        if (camera) {
            QSignalSpy lost(&window.ICImagingControl1(), &VideoControl::deviceLost);
            // The test camera is unplugged, and the test waits for the control to report the lost
            // device.
            station.devices.testCamera().unplug();
            QVERIFY(lost.wait());
        }
        // F8 is tried once for a single capture and once more with burst (Option2) checked.
        // Neither takes a picture, and neither shows a message.
        QTest::keyClick(&window, Qt::Key_F8);
        window.Option2()->setChecked(true);
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(station.filledCaptureSlots(), 0);
        QVERIFY(station.asker.questions().isEmpty());
    }

    void captureButtonBringsTheVideoBackBeforeTakingAgain()
    {
        Station station;
        frmCaptureOnly& window = station.open();
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::CaptureButton), Qt::LeftButton);
        // Pressing the filled slot 1 puts its frame in the large view and selects it, which hides
        // the live video.
        press(window.Capture_Lead(1), QPoint(10, 10));
        QVERIFY(!window.videoInFront());
        QCOMPARE(window.Capture_Lead(0)->picture().width(), 640);
        QCOMPARE(station.workstation.capture.Pic_Sel[1], kTrue);

        // The first click after viewing a still only brings the video back and takes nothing. Only
        // the click after that takes a frame.
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::CaptureButton), Qt::LeftButton);
        QVERIFY(window.videoInFront());
        QCOMPARE(station.filledCaptureSlots(), 1);
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::CaptureButton), Qt::LeftButton);
        QCOMPARE(station.filledCaptureSlots(), 2);
    }

    void openingModeAndTheCaptureButtonInEditMode_data()
    {
        QTest::addColumn<int>("openMode");
        QTest::newRow("opened for capture") << 0;
        QTest::newRow("opened for scanning") << 1;
    }
    void openingModeAndTheCaptureButtonInEditMode()
    {
        QFETCH(int, openMode);
        // The scan test backend provides a scanner for the tests that open in scan mode.
        test::SaneTestBackend sane;
        Station station(true, openMode);
        frmCaptureOnly& window = station.open();
        // Opening in scan mode scans once at once, and returning from edit mode scans again, so
        // the count is 1 and then 2. Opening for capture leaves it at 0 both times.
        const int scanned = openMode == 1 ? 1 : 0;
        QCOMPARE(window.Work_Mode(), openMode);
        QCOMPARE(station.filledCaptureSlots(), scanned); // scan mode scans at once
        QVERIFY(window.MenuModeSel(0)->isChecked());     // the menu is not re-checked
        QCOMPARE(window.videoInFront(), openMode == 0);

        window.MenuModeSel_Click(frmCaptureOnly::EditMode);
        QCOMPARE(window.Work_Mode(), 2);
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::CaptureButton), Qt::LeftButton);
        // The capture button in edit mode (Work_Mode 2) goes back to the mode the window was
        // opened in.
        QCOMPARE(window.Work_Mode(), openMode);
        QCOMPARE(station.filledCaptureSlots(), 2 * scanned); // a new scan when opened for scanning
        QCOMPARE(window.videoInFront(), openMode == 0);
        QVERIFY(station.asker.questions().isEmpty());
    }

    void scanErrorIsReportedAndChangesNoSlot()
    {
        test::SaneTestBackend sane;
        Station station(false);
        frmCaptureOnly::Links links;
        // The scan link is replaced by a real acquireScan call on this device name.
        links.scan = [] {
            SaneSession session;
            return acquireScan(session, QStringLiteral("test:99"));
        };
        frmCaptureOnly& window = station.open(links);
        station.fill(1, Qt::green);
        window.MenuModeSel_Click(frmCaptureOnly::ScanMode);

        QCOMPARE(station.asker.questions().size(), 1);
        const QString text = station.asker.questions().first().text;
        // The message has the form Error 'N, text' was generated. Taking what follows the first
        // apostrophe, up to the first comma, gives N.
        const int number = text.section(QLatin1Char('\''), 1).section(QLatin1Char(','), 0, 0).toInt();
        QVERIFY2(number >= 20000, qPrintable(text));
        QCOMPARE(text, QStringLiteral("Error '%1, %2' was generated.").arg(number).arg(DecodeError(number)));
        // The failed scan leaves slot 1 filled and puts nothing into slot 2.
        QCOMPARE(station.filledCaptureSlots(), 1);
        QVERIFY(!window.Capture_Lead(2)->holdsPicture());
    }

    void pictureSettingLoadsItsProfileAndTheNextLoadingProfileZero()
    {
        Station station;
        {
            VideoControl control(station.devices);
            control.setDeviceName(TestCameraHardware::deviceName());
            Module_W_IC module(station.folder.path(), station.deviceSettings, station.asker);
            control.setWhiteBalanceAuto(false);
            control.setWhiteBalanceValue(WhiteBalanceComponent::Red, 77);
            QVERIFY(module.SavePropertyIni(control, 2));
            control.setWhiteBalanceValue(WhiteBalanceComponent::Red, 11);
            QVERIFY(module.SavePropertyIni(control, 0));
        }
        CaptureWindowHost host(station.workstation, station.devices, station.deviceSettings, station.links());
        const auto red = [&] { return host.window()->ICImagingControl1().whiteBalanceValue(WhiteBalanceComponent::Red); };
        QVERIFY(QTest::qWaitForWindowExposed(&host.show()));
        QCOMPARE(red(), 11);

        // Choosing board setting 2 loads profile 2's white balance while live video keeps running.
        host.window()->Menu_BoardSet(2)->trigger();
        QVERIFY(host.window()->Menu_BoardSet(2)->isChecked());
        QVERIFY(!host.window()->Menu_BoardSet(0)->isChecked());
        QCOMPARE(red(), 77);
        QVERIFY(host.window()->ICImagingControl1().liveVideoRunning());

        // Closing unloads the window; showing it again loads a new one with profile 0.
        QPointer<frmCaptureOnly> first = host.window();
        host.window()->close();
        // The window is deleted later, so the QPointer is polled until it becomes null.
        QTRY_VERIFY(!first);
        QVERIFY(!host.window());
        QCOMPARE(station.workstation.globals.CaptureWin_On, kFalse);
        // Showing the host again builds a new window that starts from profile 0.
        host.show();
        QCOMPARE(station.workstation.globals.CaptureWin_On, kTrue);
        QVERIFY(host.window()->Menu_BoardSet(0)->isChecked());
        QCOMPARE(red(), 11);
    }

    void rightButtonHandsTheSelectionToTheViewer()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        // With nothing selected, a right press hands nothing to the viewer.
        press(window.Capture_Lead(12), QPoint(3, 3), Qt::RightButton);
        QVERIFY(station.viewerCalls.isEmpty()); // nothing selected: nothing happens
        // Each picture's red channel holds its slot number, so the viewer's pictures can be traced
        // back to their slots.
        for (int slot : {2, 11})
            station.fill(slot, QColor(slot, 0, 0));
        press(window.Capture_Lead(2), QPoint(3, 3));
        press(window.Capture_Lead(11), QPoint(3, 3));
        QVERIFY(window.Capture_Lead(2)->isSelected());
        press(window.Capture_Lead(12), QPoint(3, 3), Qt::RightButton);
        QCOMPARE(station.viewerCalls.size(), 1);
        QCOMPARE(station.viewerCalls.first().size(), 2);
        // Slot 11's picture comes second, following the order in which the slots were selected.
        QCOMPARE(station.viewerCalls.first().at(1).image().pixelColor(0, 0), QColor(11, 0, 0));
        QCOMPARE(station.workstation.globals.PicShow_Count, qint16(2));
    }

    void historyEntryOpensTheSelectedFiledSlotsHistory()
    {
        Station station(false);
        QStringList opened;
        frmCaptureOnly::Links links;
        links.showPictureHistory = [&opened](const QString& chartNo, const QString& path) { opened << chartNo << path; };
        frmCaptureOnly& window = station.open(links);
        CaptureState& capture = station.workstation.capture;
        capture.Cur_ChtNo = QStringLiteral("777");
        // Slot 2 has no Pic_Nm and counts as not filed. Asking for the history of slot 2 only
        // shows a message.
        station.fill(2, Qt::red); // not filed
        station.fill(3, Qt::green);
        capture.Pic_Nm[3] = QStringLiteral("202403154");
        capture.Pic_No[3] = 4;
        press(window.Capture_Lead(2), QPoint(3, 3));
        window.Menu_History_Click();
        QVERIFY(opened.isEmpty());
        QCOMPARE(station.asker.questions().last().text, QStringLiteral("이력을 볼 저장된 그림을 선택하세요."));

        press(window.Capture_Lead(3), QPoint(3, 3));
        window.Menu_History_Click();
        // The path is Setup(40) joined with the chart number, a dot and Pic_Nm.
        QCOMPARE(opened, (QStringList{"777", QDir(station.workstation.Setup(40)).filePath("777.202403154")}));
    }

    void rightButtonOpensTheEnlargedViewerWithCopies()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        window.setLinks({}); // no stand-in: the real viewer
        station.fill(6, QColor(0, 0, 200));
        press(window.Capture_Lead(6), QPoint(3, 3));
        int shownPictures = -1;
        QColor shownColour;
        // The viewer lets events run while it loads, so look until it is on the screen.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* widget : windows) {
                auto* viewer = qobject_cast<frmPicShow*>(widget);
                if (!viewer || !viewer->isVisible())
                    continue;
                shownPictures = viewer->TempLead().count();
                shownColour = viewer->Leadshow(0)->picture().image().pixelColor(1, 1);
                viewer->hide();
                closer.stop();
            }
        });
        closer.start(10);
        press(window.Capture_Lead(0), QPoint(30, 30), Qt::RightButton);
        QCOMPARE(shownPictures, 1);
        QCOMPARE(shownColour, QColor(0, 0, 200));
        QCOMPARE(station.workstation.globals.PicShow_Count, qint16(1));
    }

    void closingEmptiesSelectedSlotsAndShowsTheBoard()
    {
        Station station;
        frmCaptureOnly& window = station.open();
        for (int slot : {1, 2, 3})
            station.fill(slot, Qt::gray);
        press(window.Capture_Lead(1), QPoint(3, 3));
        press(window.Capture_Lead(3), QPoint(3, 3));
        // One Yes is queued for the single question about the unfiled pictures, and exactly one
        // question is expected.
        station.asker.queueAnswer(AskAnswer::Yes); // the three pictures were never filed
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::Close), Qt::LeftButton);
        QCOMPARE(station.asker.questions().size(), 1);
        QVERIFY(!window.isVisible());
        QCOMPARE(station.boardShown, 1);
        QCOMPARE(station.workstation.globals.CaptureWin_On, kFalse);
        QCOMPARE(station.workstation.captureOptions.Live_On, kFalse);
        QVERIFY(!window.ICImagingControl1().liveVideoRunning());
        // Only the selected slots 1 and 3 are emptied; slot 2 keeps its picture.
        QCOMPARE(station.workstation.capture.Pic_In[1], kFalse);
        QCOMPARE(station.workstation.capture.Pic_In[2], kTrue);
        QCOMPARE(station.workstation.capture.Pic_In[3], kFalse);
        QCOMPARE(station.workstation.globals.Sel_Order[1], qint16(0));
    }

    void doubleClickOnASlotTogglesTwiceThenOpensTheMemo()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        int memos = 0;
        frmCaptureOnly::Links links = station.links();
        links.openMemo = [&] {
            ++memos;
            // Checked inside the memo link: both clicks had already toggled the selection before
            // the memo opened.
            QCOMPARE(station.workstation.capture.Pic_Sel[3], kFalse); // both clicks were counted
        };
        window.setLinks(links);
        station.fill(3, Qt::red);
        // What Qt delivers for a double-click: the second press comes as the double-click.
        PictureBox* slot = window.Capture_Lead(3);
        // Press, release, double-click and release: the selection is toggled twice and the memo is
        // opened once.
        press(slot, QPoint(10, 10));
        release(slot, QPoint(10, 10));
        sendMouse(slot, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        release(slot, QPoint(10, 10));
        QCOMPARE(memos, 1);
        QCOMPARE(station.workstation.capture.Cur_Slot, qint16(3));
        QCOMPARE(station.workstation.capture.Pic_Sel[3], kFalse);
        QCOMPARE(station.workstation.globals.Sel_Order[1], qint16(0));
    }

    void keyReleaseWithoutItsPressTakesNothing()
    {
        Station station;
        frmCaptureOnly& window = station.open();
        QWidget* button = window.CaptureCom(frmCaptureOnly::CaptureButton);
        // The Enter that closed the enlarged viewer: its press went to the viewer.
        QKeyEvent lateRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // A key release with no matching press is ignored. A full click afterwards still takes
        // exactly one frame.
        QApplication::sendEvent(button, &lateRelease);
        QCOMPARE(station.filledCaptureSlots(), 0);
        QCOMPARE(window.Work_Mode(), int(frmCaptureOnly::CaptureMode));
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(station.filledCaptureSlots(), 1);
    }

    void slotAccessForTheFilingDialogs()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        // The window is used through its CaptureSlotAccess interface, which is the way the filing
        // dialogs reach the slots.
        CaptureSlotAccess& access = window;
        access.setSlotPicture(4, plain(Qt::white));
        QCOMPARE(access.slotPicture(4).width(), 320);
        const Picture before = access.slotPicture(4);
        access.labelSlot(4, QStringLiteral("1234.202612131"));
        // The name is shown on the holder; the picture that is filed, viewed or printed stays.
        QVERIFY(access.slotPicture(4).samePictureAs(before));
        const auto* label = window.Capture_Lead(4)->findChild<QLabel*>(QStringLiteral("filedNameLabel"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("1234.202612131"));
        // The label is drawn dark over the white picture at its top-left corner.
        QVERIFY(window.Capture_Lead(4)->grab().toImage().pixelColor(label->geometry().topLeft() + QPoint(1, 1)).lightness() < 128);
        station.workstation.capture.Cur_ChtNo = QStringLiteral("1234");
        station.workstation.capture.Pic_In[4] = kTrue;
        // Form_Clear2 empties the slot, hides its label and clears the chart number from the
        // title.
        access.Form_Clear2();
        QVERIFY(!access.slotPicture(4).holdsPicture());
        QVERIFY(!label->isVisible());
        QVERIFY(window.windowTitle().contains(QStringLiteral("[챠트번호 :    성명")));
        // Asking for slot 21 gives an empty picture.
        QVERIFY(!access.slotPicture(21).holdsPicture());
    }

    // A filed name shows whole on every slot, the small ones of the top strip included.
    void filedNamesShowWholeOnEverySlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::newRow("large slot") << 1;
        QTest::newRow("top strip") << 5;
        QTest::newRow("last of the strip") << 8;
    }
    void filedNamesShowWholeOnEverySlot()
    {
        QFETCH(int, slot);
        Station station(false);
        frmCaptureOnly& window = station.open();
        CaptureSlotAccess& access = window;
        access.setSlotPicture(slot, plain(Qt::white));
        const QString name = QStringLiteral("2026121312");
        access.labelSlot(slot, name);
        const auto* label = window.Capture_Lead(slot)->findChild<QLabel*>(QStringLiteral("filedNameLabel"));
        QVERIFY(label && label->isVisible());
        // Example: a label 70 pixels wide leaves 64 pixels of room for the name.
        const int room = label->width() - 6; // the label's padding of 3 pixels a side
        QVERIFY2(label->fontMetrics().horizontalAdvance(name) <= room,
                 qPrintable(QStringLiteral("%1 > %2").arg(label->fontMetrics().horizontalAdvance(name)).arg(room)));
        // The label must also lie wholly inside its slot's holder.
        QVERIFY(window.Capture_Lead(slot)->rect().contains(label->geometry()));
    }
};

QTEST_MAIN(CaptureWindowTest)
#include "CaptureWindowTest.moc"
