#pragma once

#include "camera/DeviceSettingsStore.h"
#include "platform/ask/Asker.h"
#include "platform/video/VideoControl.h"

#include <QString>

namespace ortivue {

// The camera-control rules shared by the capture window, the live preview window and the
// image settings dialog: remembering the chosen device, and saving, loading and resetting
// the camera's picture properties as profiles 0 to 2 per device name.
// It holds no state of its own beyond where profiles and settings live and whom to tell
// about a refused profile record; every routine works on the caller's video control.
class Module_W_IC {
public:
    Module_W_IC(QString profileFolder, QSettings& settings, Asker& asker);

    // Our devices carry their property interface with them, so there is nothing to load.
    void LoadDCamProp() {}

    bool RestoreDeviceSettings(VideoControl& control);
    void SaveDeviceSettings(VideoControl& control);
    bool AdjustWindowSize() const { return store_.adjustWindowSize(); }

    void LoadPropertyIni(VideoControl& control, qint16 number);
    // False, with the reason in lastError(), when the file cannot be written.
    bool SavePropertyIni(VideoControl& control, qint16 number);
    void LoadDefaultProperties(VideoControl& control);
    void SelectFrameRate(VideoControl& control, float rate);
    void SelectMaxFrameRate(VideoControl& control);
    void SetExposurePhysicalUnits(VideoControl& control, bool on);
    void SetIrisPhysicalUnits(VideoControl& control, bool on);
    // Switches both physical units on and re-opens the device so that they take effect.
    void PreparePhysicalUnits(VideoControl& control);

    // The switch as the device reports it; false when it cannot be read.
    static bool ExposurePhysicalUnits(const VideoControl& control);
    static bool IrisPhysicalUnits(const VideoControl& control);

    QString profilePath(const QString& deviceName, int number) const;
    // The lines a profile of the device's present state holds, with their line ends.
    static QByteArray profileContent(const VideoControl& control);

    QString lastError() const { return lastError_; }

private:
    void applyRecord(VideoControl& control, const QString& record);

    QString profileFolder_;
    DeviceSettingsStore store_;
    Asker& asker_;
    QString lastError_;
};

} // namespace ortivue
