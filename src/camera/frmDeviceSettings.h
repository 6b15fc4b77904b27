#pragma once

#include "platform/ask/Asker.h"
#include "platform/video/VideoControl.h"

#include <QDialog>
#include <QPointer>

class QComboBox;

namespace ortivue {

// "Device Settings": chooses the video source, norm, format and input channel of a video
// control. Every choice reaches the control at once; "Cancel" only tells the caller not to
// keep the choice.
class frmDeviceSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmDeviceSettings(Asker& asker, QWidget* parent = nullptr);
    ~frmDeviceSettings() override;

    void setImagingControl(VideoControl* control) { control_ = control; }
    VideoControl* ImagingControl() const { return control_; }
    bool Canceled() const { return canceled_; }

    // Fills the lists from the control, as loading the dialog does.
    void Form_Load();
    int exec() override;

private:
    void sourceChosen();
    void normChosen();
    void formatChosen();
    void channelChosen();
    void fill(QComboBox* list, const NamedCollection& collection, const QString& current,
              void (frmDeviceSettings::*chosen)());
    bool report(bool ok);

    Asker& asker_;
    QPointer<VideoControl> control_;
    bool canceled_ = false;
    QComboBox* cboVideoSource = nullptr;
    QComboBox* cboVideoNorm = nullptr;
    QComboBox* cboVideoFormat = nullptr;
    QComboBox* cboInputChannel = nullptr;
};

} // namespace ortivue
