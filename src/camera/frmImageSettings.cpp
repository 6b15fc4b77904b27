/*
 * Builds the non-modal image settings dialog and keeps it in step with whichever VideoControl it
 * was last given. SetSlidersAndCheckboxes copies ranges, values and auto flags from the control
 * into the widgets, and the widget handlers write user changes back. The shared mirroring_ flag is
 * raised while widgets are set from the device, so the handlers ignore those changes instead of
 * echoing them to the control. Exposure and iris have readouts whose physical units Module_W_IC
 * switches around auto changes, and white balance has its own group with a timed one-push
 * read-back. Profiles 0 to 2 are loaded and saved under the checked radio button.
 */
#include "camera/frmImageSettings.h"

#include "camera/ProfileText.h"
#include "camera/ValueDisplays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace ortivue {

namespace {

// The dialog's rows, top to bottom, with their captions.
struct RowCaption {
    VideoProperty property;
    const char* caption;
};
// The array order sets the grid rows: Exposure lands on row 4 and Iris on row 10, where buildRows
// places lblExposureTime and lblIris.
constexpr RowCaption kRowCaptions[kStandardPropertyCount] = {
    {VideoProperty::Brightness, "Brightness"},
    {VideoProperty::Contrast, "Contrast"},
    {VideoProperty::Saturation, "Saturation"},
    {VideoProperty::Hue, "Hue"},
    {VideoProperty::Exposure, "Exposure"},
    {VideoProperty::Gain, "Gain"},
    {VideoProperty::Gamma, "Gamma"},
    {VideoProperty::Sharpness, "Sharpness"},
    {VideoProperty::BacklightCompensation, "Backlight Compensation"},
    {VideoProperty::Focus, "Focus"},
    {VideoProperty::Iris, "Iris"},
    {VideoProperty::Zoom, "Zoom"},
    {VideoProperty::Pan, "Pan"},
    {VideoProperty::Tilt, "Tilt"},
    {VideoProperty::Roll, "Roll"},
};

// 20 ticks at 250 ms read the white balance back for 5 seconds after a one push.
constexpr int kOnePushTicks = 20;
constexpr int kOnePushIntervalMs = 250;
const QString kFlipCaption = QStringLiteral("Flip horizontal");
// EnableHorFlipCheckBox swaps between these two captions depending on whether live video runs.
const QString kFlipCaptionLive = QStringLiteral("Flip horizontal (only available if no live video runs)");

QSlider* horizontalSlider(QWidget* parent, const QString& name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setMinimumWidth(220);
    return slider;
}

} // namespace

frmImageSettings::frmImageSettings(Module_W_IC& module, Asker& asker, QWidget* parent)
    : QDialog(parent)
    , module_(module)
    , asker_(asker)
{
    setObjectName(QStringLiteral("frmImageSettings"));
    setWindowTitle(QStringLiteral("Image Settings"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    buildRows(grid);

    frmWhiteBalance = new QGroupBox(QStringLiteral("Whitebalance"), this);
    frmWhiteBalance->setObjectName(QStringLiteral("frmWhiteBalance"));
    auto* wb = new QGridLayout(frmWhiteBalance);
    lblRed = new QLabel(QStringLiteral("Red"), frmWhiteBalance);
    lblBlue = new QLabel(QStringLiteral("Blue"), frmWhiteBalance);
    sldWhiteBalanceRed = horizontalSlider(frmWhiteBalance, QStringLiteral("sldWhiteBalanceRed"));
    sldWhiteBalanceBlue = horizontalSlider(frmWhiteBalance, QStringLiteral("sldWhiteBalanceBlue"));
    chkDCamWhiteBalanceAuto = new QCheckBox(QStringLiteral("Auto"), frmWhiteBalance);
    chkDCamWhiteBalanceAuto->setObjectName(QStringLiteral("chkDCamWhiteBalanceAuto"));
    cmdWhiteBalanceOnePush = new QPushButton(QStringLiteral("One push"), frmWhiteBalance);
    cmdWhiteBalanceOnePush->setObjectName(QStringLiteral("cmdWhiteBalanceOnePush"));
    cmdWhiteBalanceOnePush->setAutoDefault(false);
    wb->addWidget(lblRed, 0, 0);
    wb->addWidget(sldWhiteBalanceRed, 0, 1);
    wb->addWidget(chkDCamWhiteBalanceAuto, 0, 2);
    wb->addWidget(lblBlue, 1, 0);
    wb->addWidget(sldWhiteBalanceBlue, 1, 1);
    wb->addWidget(cmdWhiteBalanceOnePush, 1, 2);
    layout->addWidget(frmWhiteBalance);

    chkFlipHorizontal = new QCheckBox(kFlipCaption, this);
    chkFlipHorizontal->setObjectName(QStringLiteral("chkFlipHorizontal"));
    layout->addWidget(chkFlipHorizontal);

    auto* rateLine = new QHBoxLayout;
    rateLine->addWidget(new QLabel(QStringLiteral("Framerate"), this));
    cboFrameRates = new QComboBox(this);
    cboFrameRates->setObjectName(QStringLiteral("cboFrameRates"));
    rateLine->addWidget(cboFrameRates);
    rateLine->addStretch();
    layout->addLayout(rateLine);

    auto* profiles = new QGroupBox(QStringLiteral("[ Setup Property ]"), this);
    auto* profileLine = new QHBoxLayout(profiles);
    // The radio button's index is the profile number passed to Module_W_IC.
    const QString optionCaptions[3] = {QStringLiteral("1번"), QStringLiteral("2번"), QStringLiteral("3번")};
    for (int i = 0; i < 3; ++i) {
        Option_W_Property[i] = new QRadioButton(optionCaptions[i], profiles);
        Option_W_Property[i]->setObjectName(QStringLiteral("Option_W_Property_%1").arg(i));
        profileLine->addWidget(Option_W_Property[i]);
    }
    // Profile 0 is checked from the start, so profileNumber has an answer before any user choice.
    Option_W_Property[0]->setChecked(true);
    layout->addWidget(profiles);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* cmdLoadDefaults = button(QStringLiteral("Default"), QStringLiteral("cmdLoadDefaults"));
    QPushButton* cmdLoadIni = button(QStringLiteral("Load Ini"), QStringLiteral("cmdLoadIni"));
    QPushButton* cmdSaveIni = button(QStringLiteral("Save Ini"), QStringLiteral("cmdSaveIni"));
    QPushButton* cmdClose = button(QStringLiteral("Close"), QStringLiteral("cmdClose"));
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kOnePushIntervalMs);

    for (Row& r : rows_) {
        // Each lambda holds a reference to its own Row in rows_ and passes it to the handler that
        // all rows share.
        connect(r.slider, &QSlider::valueChanged, this, [this, &r](int position) { sliderMoved(r, position); });
        connect(r.autoBox, &QCheckBox::toggled, this, [this, &r](bool ticked) { autoToggled(r, ticked); });
    }
    connect(sldWhiteBalanceRed, &QSlider::valueChanged, this,
            [this](int v) { whiteBalanceSliderMoved(WhiteBalanceComponent::Red, v); });
    connect(sldWhiteBalanceBlue, &QSlider::valueChanged, this,
            [this](int v) { whiteBalanceSliderMoved(WhiteBalanceComponent::Blue, v); });
    connect(chkDCamWhiteBalanceAuto, &QCheckBox::toggled, this, &frmImageSettings::whiteBalanceAutoToggled);
    connect(cmdWhiteBalanceOnePush, &QPushButton::clicked, this, &frmImageSettings::startOnePush);
    connect(Timer1, &QTimer::timeout, this, &frmImageSettings::onePushTick);
    connect(chkFlipHorizontal, &QCheckBox::toggled, this, [this](bool ticked) {
        // Checkbox changes made by EnableHorFlipCheckBox run under mirroring_ and never reach the
        // control.
        if (!mirroring_ && control_)
            control_->setFlip(ticked);
    });
    connect(cboFrameRates, &QComboBox::activated, this, &frmImageSettings::frameRateChosen);
    connect(cmdLoadIni, &QPushButton::clicked, this, &frmImageSettings::cmdLoadIni_Click);
    connect(cmdSaveIni, &QPushButton::clicked, this, &frmImageSettings::saveIni);
    connect(cmdLoadDefaults, &QPushButton::clicked, this, &frmImageSettings::loadDefaults);
    // Close only hides the dialog. loaded_ stays true, so a later show does not re-read the
    // sliders by itself.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::hide);

    // Everything starts disabled until a control is mirrored in.
    disableEverything();
}

frmImageSettings::~frmImageSettings() = default;

void frmImageSettings::buildRows(QGridLayout* grid)
{
    for (int i = 0; i < kStandardPropertyCount; ++i) {
        const RowCaption& entry = kRowCaptions[i];
        // Object names come from videoPropertyName, as in "sld" + name and "chk" + name + "Auto".
        const QString name = videoPropertyName(entry.property);
        Row& r = rows_[i];
        r.property = entry.property;
        r.label = new QLabel(QString::fromLatin1(entry.caption), this);
        r.label->setObjectName(QStringLiteral("lblCaption") + name);
        r.slider = horizontalSlider(this, QStringLiteral("sld") + name);
        r.autoBox = new QCheckBox(QStringLiteral("Auto"), this);
        r.autoBox->setObjectName(QStringLiteral("chk") + name + QStringLiteral("Auto"));
        grid->addWidget(r.label, i, 0);
        grid->addWidget(r.slider, i, 1);
        grid->addWidget(r.autoBox, i, 2);
    }
    lblExposureTime = new QLabel(this);
    lblExposureTime->setObjectName(QStringLiteral("lblExposureTime"));
    // The readouts sit in column 3, beside the Exposure and Iris rows.
    grid->addWidget(lblExposureTime, 4, 3);
    lblIris = new QLabel(this);
    lblIris->setObjectName(QStringLiteral("lblIris"));
    grid->addWidget(lblIris, 10, 3);
}

void frmImageSettings::disableEverything()
{
    // Raised so that unticking the auto boxes below does not reach autoToggled.
    mirroring_ = true;
    for (Row& r : rows_) {
        r.label->setEnabled(false);
        r.slider->setEnabled(false);
        r.autoBox->setEnabled(false);
        r.autoBox->setChecked(false);
    }
    frmWhiteBalance->setEnabled(false);
    mirroring_ = false;
}

void frmImageSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        // Only the first show reads the device; later shows rely on callers calling
        // SetSlidersAndCheckboxes.
        SetSlidersAndCheckboxes();
    }
}

void frmImageSettings::setImagingControl(VideoControl* control)
{
    // Only stores the pointer; the widgets change only when SetSlidersAndCheckboxes or
    // EnableHorFlipCheckBox runs.
    control_ = control;
}

frmImageSettings::Row& frmImageSettings::row(VideoProperty property)
{
    // Linear lookup over the rows. A property without a row falls back to the first row,
    // Brightness.
    for (Row& r : rows_)
        if (r.property == property)
            return r;
    return rows_[0];
}

int frmImageSettings::profileNumber() const
{
    // Returns 0 when no button is checked.
    for (int i = 0; i < 3; ++i)
        if (Option_W_Property[i]->isChecked())
            return i;
    return 0;
}

void frmImageSettings::setSliderRange(QSlider* slider, PropertyRange range)
{
    // The minimum never passes the maximum on the way to the new range.
    if (range.maximum > slider->minimum()) {
        slider->setMaximum(range.maximum);
        slider->setMinimum(range.minimum);
    } else {
        // Example: moving from 20..30 to 0..10. Since 10 is not above 20, the minimum drops to 0
        // first, then the maximum becomes 10.
        slider->setMinimum(range.minimum);
        slider->setMaximum(range.maximum);
    }
}

void frmImageSettings::SetSlidersAndCheckboxes()
{
    if (!control_)
        return;
    VideoControl& c = *control_;
    mirroring_ = true;
    for (Row& r : rows_) {
        // Rows the device lacks keep their previous enabled state and values; they are not
        // disabled here.
        if (!c.propertyAvailable(r.property))
            continue;
        r.slider->setEnabled(true);
        setSliderRange(r.slider, c.propertyRange(r.property));
        // QSlider clamps the value into the range that was just set.
        r.slider->setValue(c.propertyValue(r.property));
        r.label->setEnabled(true);
        // The readouts are refreshed directly, because sliderMoved ignores the value change while
        // mirroring_ is raised.
        if (r.property == VideoProperty::Exposure)
            refreshExposureDisplay();
        if (r.property == VideoProperty::Iris)
            refreshIrisDisplay();
        if (c.propertyAutoAvailable(r.property)) {
            r.autoBox->setEnabled(true);
            r.autoBox->setChecked(c.propertyAuto(r.property));
            // The slider is locked while the device's automatic mode is on.
            r.slider->setEnabled(!r.autoBox->isChecked());
        }
    }

    // The one-push button and the Auto box share one availability test.
    const bool hasAuto = c.whiteBalanceAutoAvailable();
    cmdWhiteBalanceOnePush->setEnabled(hasAuto);
    chkDCamWhiteBalanceAuto->setEnabled(hasAuto);
    if (hasAuto)
        chkDCamWhiteBalanceAuto->setChecked(c.whiteBalanceAuto());
    const auto mirrorComponent = [&](WhiteBalanceComponent component, QSlider* slider) {
        if (!c.whiteBalanceAvailable(component)) {
            slider->setEnabled(false);
            slider->setValue(0);
            return;
        }
        const PropertyRange range = c.whiteBalanceRange(component);
        slider->setMinimum(range.minimum);
        slider->setMaximum(range.maximum);
        const int value = c.whiteBalanceValue(component);
        slider->setValue(value);
        // A device value above the range is clamped in the slider and also written back. For
        // example, 300 with a maximum of 255 puts both the slider and the device at 255.
        if (range.maximum < value) {
            slider->setValue(range.maximum);
            c.setWhiteBalanceValue(component, range.maximum);
        }
        // The slider's enabled state follows the Auto box, which was set just above from the
        // device.
        slider->setEnabled(!chkDCamWhiteBalanceAuto->isChecked());
    };
    if (c.whiteBalanceAvailable(WhiteBalanceComponent::Red)) {
        lblRed->setEnabled(true);
        lblBlue->setEnabled(true);
    }
    // A camera with only a colour temperature still has the automatic switch to offer.
    if (c.whiteBalanceAvailable(WhiteBalanceComponent::Red) || hasAuto)
        frmWhiteBalance->setEnabled(true);
    mirrorComponent(WhiteBalanceComponent::Red, sldWhiteBalanceRed);
    mirrorComponent(WhiteBalanceComponent::Blue, sldWhiteBalanceBlue);
    // Lowered before EnableHorFlipCheckBox, which raises and lowers the flag itself.
    mirroring_ = false;
    EnableHorFlipCheckBox();

    // listedRates_ keeps the rates in list order, so frameRateChosen can map an index back to a
    // rate.
    cboFrameRates->clear();
    listedRates_ = c.frameRates();
    if (listedRates_.isEmpty()) {
        cboFrameRates->setEnabled(false);
        return;
    }
    cboFrameRates->setEnabled(true);
    for (const float rate : listedRates_)
        cboFrameRates->addItem(profileRateText(rate));
    // Matched by exact float equality. A current rate that is not listed gives -1, which leaves no
    // entry selected.
    cboFrameRates->setCurrentIndex(static_cast<int>(listedRates_.indexOf(c.frameRate())));
}

void frmImageSettings::EnableHorFlipCheckBox()
{
    if (!control_)
        return;
    VideoControl& c = *control_;
    // Physical units are switched on for exposure and iris on every call, before the live state is
    // read.
    module_.SetExposurePhysicalUnits(c, true);
    module_.SetIrisPhysicalUnits(c, true);
    const bool live = c.liveVideoRunning();
    if (c.flipAvailable()) {
        // Flip and frame rate are locked while live video runs, and the caption tells why.
        chkFlipHorizontal->setEnabled(!live);
        chkFlipHorizontal->setText(live ? kFlipCaptionLive : kFlipCaption);
        mirroring_ = true;
        chkFlipHorizontal->setChecked(c.flip());
        mirroring_ = false;
    }
    // Only a device that lists frame rates has its list enabled or disabled here.
    if (!c.frameRates().isEmpty())
        cboFrameRates->setEnabled(!live);
}

void frmImageSettings::refreshExposureDisplay()
{
    const Row& r = row(VideoProperty::Exposure);
    const bool units = control_ && Module_W_IC::ExposurePhysicalUnits(*control_);
    // The current text is passed in, so an out-of-range position keeps the previous readout.
    lblExposureTime->setText(exposureDisplayText(r.slider->value(), units, lblExposureTime->text()));
}

void frmImageSettings::refreshIrisDisplay()
{
    const Row& r = row(VideoProperty::Iris);
    const bool units = control_ && Module_W_IC::IrisPhysicalUnits(*control_);
    lblIris->setText(irisDisplayText(r.slider->value(), units));
}

void frmImageSettings::sliderMoved(const Row& r, int position)
{
    if (mirroring_ || !control_)
        return;
    VideoControl& c = *control_;
    switch (r.property) {
    case VideoProperty::Exposure:
        c.setPropertyValue(r.property, position); // a refused exposure is left as it is
        refreshExposureDisplay();
        break;
    case VideoProperty::Iris:
        // In physical units, iris positions 17 and below, and 500 and above, stay on the slider
        // only. The readout still follows the slider.
        if (irisPositionReachesDevice(position, Module_W_IC::IrisPhysicalUnits(c)))
            c.setPropertyValue(r.property, position);
        refreshIrisDisplay();
        break;
    default:
        // Other properties report a refused value with the property name appended to the control's
        // error text.
        if (!c.setPropertyValue(r.property, position))
            asker_.tell(c.lastError() + QLatin1Char(' ') + videoPropertyName(r.property));
        break;
    }
}

void frmImageSettings::autoToggled(const Row& r, bool ticked)
{
    if (mirroring_ || !control_)
        return;
    VideoControl& c = *control_;
    if (r.property == VideoProperty::Exposure) {
        // Exposure is left alone when it has no automatic mode or the box already matches the
        // device. Physical units are switched off while auto is turned on and restored afterwards.
        if (!c.propertyAutoAvailable(r.property) || c.propertyAuto(r.property) == ticked)
            return;
        if (ticked)
            module_.SetExposurePhysicalUnits(c, false);
        c.setPropertyAuto(r.property, ticked);
        module_.SetExposurePhysicalUnits(c, true);
    } else if (r.property == VideoProperty::Iris) {
        if (c.propertyAuto(r.property) == ticked)
            return;
        // Iris units are off while auto is turned on and on while it is turned off, and they end
        // up on in either case.
        module_.SetIrisPhysicalUnits(c, !ticked);
        c.setPropertyAuto(r.property, ticked);
        module_.SetIrisPhysicalUnits(c, true);
    } else {
        c.setPropertyAuto(r.property, ticked);
    }
    r.slider->setEnabled(!ticked);
    // Unticking sends the slider's position, so the device resumes the manual value shown.
    if (!ticked)
        c.setPropertyValue(r.property, r.slider->value());
}

void frmImageSettings::setWhiteBalanceSlidersFromDevice()
{
    mirroring_ = true;
    // Does not check control_; both callers check it first.
    sldWhiteBalanceRed->setValue(control_->whiteBalanceValue(WhiteBalanceComponent::Red));
    sldWhiteBalanceBlue->setValue(control_->whiteBalanceValue(WhiteBalanceComponent::Blue));
    mirroring_ = false;
}

void frmImageSettings::whiteBalanceAutoToggled(bool ticked)
{
    if (mirroring_ || !control_)
        return;
    if (!ticked) {
        // Auto is turned off before reading, so the sliders show the values automatic mode left
        // behind.
        control_->setWhiteBalanceAuto(false);
        setWhiteBalanceSlidersFromDevice();
        sldWhiteBalanceRed->setEnabled(control_->whiteBalanceAvailable(WhiteBalanceComponent::Red));
        sldWhiteBalanceBlue->setEnabled(control_->whiteBalanceAvailable(WhiteBalanceComponent::Blue));
    } else {
        sldWhiteBalanceRed->setEnabled(false);
        sldWhiteBalanceBlue->setEnabled(false);
        control_->setWhiteBalanceAuto(true);
    }
}

void frmImageSettings::whiteBalanceSliderMoved(WhiteBalanceComponent component, int position)
{
    if (mirroring_ || !control_)
        return;
    control_->setWhiteBalanceValue(component, position);
}

void frmImageSettings::startOnePush()
{
    if (!control_)
        return;
    // A new push restarts the full 20-tick read-back, even if one is already running.
    onePushTicks_ = kOnePushTicks;
    Timer1->start();
    control_->startOnePushWhiteBalance();
    // Unticking a ticked Auto box runs whiteBalanceAutoToggled(false), which turns auto off on the
    // device and re-enables the sliders.
    chkDCamWhiteBalanceAuto->setChecked(false);
}

void frmImageSettings::onePushTick()
{
    if (control_)
        setWhiteBalanceSlidersFromDevice();
    // The timer stops on the 20th tick. The counter is also clamped so a stray tick cannot drive
    // it negative.
    if (--onePushTicks_ <= 0) {
        onePushTicks_ = 0;
        Timer1->stop();
    }
}

void frmImageSettings::frameRateChosen(int index)
{
    if (!control_)
        return;
    // Rate changes are refused during live video, and the list is disabled again.
    if (control_->liveVideoRunning()) {
        cboFrameRates->setEnabled(false);
        return;
    }
    // The index is checked against listedRates_, which matches the entries added by
    // SetSlidersAndCheckboxes.
    if (index >= 0 && index < listedRates_.size())
        control_->setFrameRate(listedRates_.at(index));
}

void frmImageSettings::cmdLoadIni_Click()
{
    if (!control_)
        return;
    // After loading the checked profile, all widgets are re-read from the device.
    module_.LoadPropertyIni(*control_, static_cast<qint16>(profileNumber()));
    SetSlidersAndCheckboxes();
}

void frmImageSettings::saveIni()
{
    // A failed save shows the module's error as a critical message.
    if (control_ && !module_.SavePropertyIni(*control_, static_cast<qint16>(profileNumber())))
        asker_.tell(module_.lastError(), windowTitle(), AskIcon::Critical);
}

void frmImageSettings::loadDefaults()
{
    if (!control_)
        return;
    // Defaults go to the device first; the widgets are then mirrored from it.
    module_.LoadDefaultProperties(*control_);
    SetSlidersAndCheckboxes();
}

} // namespace ortivue
