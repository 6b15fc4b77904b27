/*
 * Sets up the capture window's tests: Station builds a workstation in a temporary folder with a
 * setup database, optionally saves the test-pattern camera as the remembered device, and then
 * opens the window with links that count board shows and record viewer calls. The free helpers
 * make plain pictures, send mouse press, drag and release events straight to a widget, and measure
 * the painted area of an image. Call open() before window, large(), fill() or editing(), because
 * these dereference window.
 */
#pragma once

// The capture window on a workstation of its own with the test-pattern camera, and the
// mouse as a user moves it: shared by the capture window's tests.

#include "workstation/Workstation.h"
#include "camera/DeviceSettingsStore.h"
#include "camera/Module_W_IC.h"
#include "camera/LiveVideoView.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include <memory>

namespace ortivue::test {

// A solid picture, 320 x 240 unless given. Tests use it when a slot only needs to hold something
// recognisable, such as a colour whose red channel carries the slot number.
inline Picture plain(QColor colour, int width = 320, int height = 240)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // Local and global positions are both filled, so a handler that reads either sees the same
    // point. sendEvent delivers the event synchronously, so whatever the handler changes can be
    // checked as soon as the call returns.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // The pressed button is also reported as held, as Qt reports it for a real press.
    sendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}

inline void dragTo(QWidget* widget, QPoint at)
{
    // No button changes, but the left one is held: a left-button drag.
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget* widget, QPoint at)
{
    // After the release, no buttons are reported as held.
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The smallest rectangle holding every pixel that is not `background`.
inline QRect paintedBounds(const QImage& image, QColor background)
{
    // An empty QRect united with a 1x1 rect gives that rect, so bounds grows pixel by pixel and
    // stays empty when every pixel matches the background.
    QRect bounds;
    // Converting to RGB32 makes pixelColor comparable with an opaque colour whatever the source
    // format is.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixelColor(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A workstation, the test-pattern camera remembered as the user's device, and the window.
struct Station {
    // Members are built in declaration order, so folder must come first: the initialisers of
    // workstation and deviceSettings call folder.path() and folder.file(). Because window is
    // declared after them, it is destroyed before them.
    TempFolder folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
    QSettings deviceSettings{folder.file(QStringLiteral("device.ini")), QSettings::IniFormat};
    std::unique_ptr<frmCaptureOnly> window;
    // Raised once for each showBoard call; viewerCalls gets one entry for each showViewer call.
    int boardShown = 0;
    QList<QList<Picture>> viewerCalls;

    explicit Station(bool camera = true, int openMode = 0, QString videoFormat = QStringLiteral("RGB24 640x480"))
    {
        // Setup entry 40 points at the temporary folder. The history test reads it back through
        // Setup(40) to build a filed picture's path.
        writeSetupDatabase(workstation.db(), folder.file(QStringLiteral("setup.mdb")), {{40, folder.path()}});
        workstation.startUp();
        // The tests use 0 for opening in capture mode and 1 for opening in scan mode.
        workstation.globals.Open_Mode = qint16(openMode);
        if (camera) {
            // The control and the module are temporaries. Only what SaveDeviceSettings writes into
            // deviceSettings outlives this block, and the window reads it when it opens. With
            // camera false nothing is saved.
            VideoControl control(devices);
            control.setDeviceName(TestCameraHardware::deviceName());
            control.setVideoFormat(videoFormat);
            Module_W_IC module(folder.path(), deviceSettings, asker);
            module.SaveDeviceSettings(control);
        }
    }

    frmCaptureOnly::Links links()
    {
        frmCaptureOnly::Links links;
        links.showBoard = [this] { ++boardShown; };
        links.showViewer = [this](const QList<Picture>& pictures) { viewerCalls << pictures; };
        return links;
    }

    frmCaptureOnly& open(frmCaptureOnly::Links extra = {})
    {
        frmCaptureOnly::Links all = links();
        // Only scan and showPictureHistory are taken from extra; its other links are ignored.
        if (extra.scan)
            all.scan = extra.scan;
        if (extra.showPictureHistory)
            all.showPictureHistory = extra.showPictureHistory;
        window = std::make_unique<frmCaptureOnly>(workstation, devices, deviceSettings, all);
        window->show();
        // A window that is not exposed only raises a warning, so the test carries on.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("capture window not exposed");
        return *window;
    }

    PictureBox* large() const { return window->Capture_Lead(0); }
    int filledCaptureSlots() const
    {
        int filled = 0;
        // Capture slots are 1 to 8, and any nonzero Pic_In counts as filled.
        for (int slot = 1; slot <= 8; ++slot)
            filled += workstation.capture.Pic_In[slot] != 0;
        return filled;
    }
    void fill(int slot, QColor colour)
    {
        // Both the window's picture and the workstation's Pic_In flag are set, since tests check
        // each of them separately.
        window->setSlotPicture(slot, plain(colour));
        workstation.capture.Pic_In[slot] = kTrue;
    }
    // Edit mode with a picture in the large view, as after clicking a thumbnail.
    void editing(QColor colour = Qt::white)
    {
        // Pressing slot 1 puts its picture in the large view before edit mode is chosen.
        fill(1, colour);
        press(window->Capture_Lead(1), QPoint(5, 5));
        window->MenuModeSel_Click(frmCaptureOnly::EditMode);
    }
};

} // namespace ortivue::test
