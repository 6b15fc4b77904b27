#pragma once

#include "camera/Module_W_IC.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace ortivue {

// "Image Settings": one slider and "Auto" box per camera property, the white balance with
// its one push, flip, frame rate, and the profile buttons. Not modal; it works on the video
// control last handed to it and mirrors the device only when told to.
class frmImageSettings : public QDialog {
    Q_OBJECT
public:
    frmImageSettings(Module_W_IC& module, Asker& asker, QWidget* parent = nullptr);
    ~frmImageSettings() override;

    void setImagingControl(VideoControl* control);
    VideoControl* ImagingControl() const { return control_; }

    void SetSlidersAndCheckboxes();
    void EnableHorFlipCheckBox();
    void cmdLoadIni_Click();

    // The chosen profile number, 0 to 2.
    int profileNumber() const;
    int onePushTicksLeft() const { return onePushTicks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        VideoProperty property;
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* autoBox = nullptr;
    };

    void buildRows(QGridLayout* grid);
    void disableEverything();
    void setSliderRange(QSlider* slider, PropertyRange range);
    void refreshExposureDisplay();
    void refreshIrisDisplay();
    void sliderMoved(const Row& row, int position);
    void autoToggled(const Row& row, bool ticked);
    void whiteBalanceAutoToggled(bool ticked);
    void whiteBalanceSliderMoved(WhiteBalanceComponent component, int position);
    void setWhiteBalanceSlidersFromDevice();
    void startOnePush();
    void onePushTick();
    void frameRateChosen(int index);
    void saveIni();
    void loadDefaults();
    Row& row(VideoProperty property);

    Module_W_IC& module_;
    Asker& asker_;
    QPointer<VideoControl> control_;
    bool loaded_ = false;
    bool mirroring_ = false; // set while the controls are set from the device

    std::array<Row, kStandardPropertyCount> rows_;
    QLabel* lblExposureTime = nullptr;
    QLabel* lblIris = nullptr;
    QGroupBox* frmWhiteBalance = nullptr;
    QLabel* lblRed = nullptr;
    QLabel* lblBlue = nullptr;
    QSlider* sldWhiteBalanceRed = nullptr;
    QSlider* sldWhiteBalanceBlue = nullptr;
    QCheckBox* chkDCamWhiteBalanceAuto = nullptr;
    QPushButton* cmdWhiteBalanceOnePush = nullptr;
    QCheckBox* chkFlipHorizontal = nullptr;
    QComboBox* cboFrameRates = nullptr;
    QList<float> listedRates_;
    std::array<QRadioButton*, 3> Option_W_Property{};
    QTimer* Timer1 = nullptr;
    qint16 onePushTicks_ = 0;
};

} // namespace ortivue
