/*
 * Applies the camera rules to the caller's VideoControl. It remembers and restores the chosen
 * device through DeviceSettingsStore, writes profiles as key=value text lines, and reads them back
 * through the ProfileText record and number rules. Loading a profile first switches physical units
 * on and reopens the device, then applies each record independently; overflowing or refused values
 * are reported through the Asker with the key appended. A missing profile file falls back to the
 * defaults reset, which ends by selecting the highest frame rate. Changes that need the video
 * stopped go through withLiveStopped, which restores the previous live state.
 */
#include "camera/Module_W_IC.h"

#include "camera/ProfileText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ortivue {

namespace {

// A property key K has its automatic switch stored under K followed by this suffix.
const QString kAutoSuffix = QStringLiteral("auto");
const QString kWhiteBalanceRed = QStringLiteral("WhiteBalanceRed");
const QString kWhiteBalanceBlue = QStringLiteral("WhiteBalanceBlue");
const QString kWhiteBalanceRedAuto = QStringLiteral("WhiteBalanceRedauto");
const QString kFlipHorizontal = QStringLiteral("Fliphorizontal");
const QString kFrameRate = QStringLiteral("Framerate");
// The error text reported when a record's number does not round into 32 bits.
const QString kOverflow = QStringLiteral("Overflow");

// The defaults reset touches these in this order; gain and gamma keep their values.
constexpr VideoProperty kDefaultsOrder[] = {
    VideoProperty::Brightness, VideoProperty::Contrast, VideoProperty::Hue,
    VideoProperty::Sharpness,  VideoProperty::WhiteBalance, VideoProperty::BacklightCompensation,
    VideoProperty::Saturation, VideoProperty::ColorEnable, VideoProperty::Zoom,
    VideoProperty::Focus,      VideoProperty::Pan,        VideoProperty::Tilt,
    VideoProperty::Roll,
};

std::optional<VideoProperty> standardPropertyNamed(const QString& key)
{
    // Linear search comparing names exactly, case included; an unknown key gives no property.
    for (const VideoProperty p : kStandardProperties)
        if (videoPropertyName(p) == key)
            return p;
    return std::nullopt;
}

QString integerLine(const QString& key, int value)
{
    // For key K, 128 gives "K= 128 \r\n" and -5 gives "K=-5 \r\n".
    return key + QLatin1Char('=') + profileIntegerText(value) + QStringLiteral("\r\n");
}

// Keeps the present live state across a change that needs the video stopped.
template <typename Change> void withLiveStopped(VideoControl& control, Change&& change)
{
    // The change runs either way, but the video is restarted only if it was running, so a stopped
    // preview stays stopped.
    const bool wasLive = control.liveVideoRunning();
    if (wasLive)
        control.liveStop();
    change();
    if (wasLive)
        control.liveStart();
}

} // namespace

Module_W_IC::Module_W_IC(QString profileFolder, QSettings& settings, Asker& asker)
    : profileFolder_(std::move(profileFolder))
    , store_(settings)
    , asker_(asker)
{
}

// Steps run in a fixed order: device by name, then norm and input channel only where the device
// has them, then format. The first refusal ends with false. An empty stored source gives false
// without touching the control.
bool Module_W_IC::RestoreDeviceSettings(VideoControl& control)
{
    const QString source = store_.read(DeviceSettingsStore::kVideoSource);
    if (source.isEmpty() || !control.setDeviceName(source))
        return false;
    if (control.videoNormAvailable() && !control.setVideoNorm(store_.read(DeviceSettingsStore::kVideoNorm)))
        return false;
    if (control.inputChannelAvailable()
        && !control.setInputChannel(store_.read(DeviceSettingsStore::kInputChannel)))
        return false;
    return control.setVideoFormat(store_.read(DeviceSettingsStore::kVideoFormat));
}

void Module_W_IC::SaveDeviceSettings(VideoControl& control)
{
    // For an invalid device nothing is written, so the previously stored choice remains.
    if (!control.deviceValid())
        return;
    store_.write(DeviceSettingsStore::kVideoSource, control.deviceName());
    if (control.inputChannelAvailable())
        store_.write(DeviceSettingsStore::kInputChannel, control.inputChannel());
    if (control.videoNormAvailable())
        store_.write(DeviceSettingsStore::kVideoNorm, control.videoNorm());
    // Norm and channel are written only when available, so older stored values for them can
    // remain; restoring skips them on a device that lacks them.
    store_.write(DeviceSettingsStore::kVideoFormat, control.videoFormat());
}

QString Module_W_IC::profilePath(const QString& deviceName, int number) const
{
    // Device "Cam" with number 1 gives "Cam(1).ini" inside the profile folder.
    return QDir(profileFolder_).filePath(profileFileName(deviceName, number));
}

QByteArray Module_W_IC::profileContent(const VideoControl& control)
{
    QString text;
    for (const VideoProperty p : kStandardProperties) {
        // Unavailable properties get no line; an available one without an automatic switch writes
        // its present value.
        if (!control.propertyAvailable(p))
            continue;
        const QString key = videoPropertyName(p);
        if (!control.propertyAutoAvailable(p)) {
            text += integerLine(key, control.propertyValue(p));
        } else if (control.propertyAuto(p)) {
            // The default, not the present value: loading switches automatic on first and
            // then leaves the value alone.
            text += key + kAutoSuffix + QStringLiteral("=True\r\n");
            text += integerLine(key, control.propertyDefault(p));
        }
    }
    if (control.whiteBalanceAvailable(WhiteBalanceComponent::Red))
        text += integerLine(kWhiteBalanceRed, control.whiteBalanceValue(WhiteBalanceComponent::Red));
    if (control.whiteBalanceAvailable(WhiteBalanceComponent::Blue))
        text += integerLine(kWhiteBalanceBlue, control.whiteBalanceValue(WhiteBalanceComponent::Blue));
    if (control.whiteBalanceAutoAvailable())
        text += integerLine(kWhiteBalanceRedAuto, control.whiteBalanceAuto() ? 1 : 0);
    if (control.flipAvailable())
        text += integerLine(kFlipHorizontal, control.flip() ? 1 : 0);
    if (!control.frameRates().isEmpty()) {
        // The rate line has a blank after "=", e.g. "Framerate= 29.97"; leadingNumber skips that
        // blank on reading.
        const QString line = kFrameRate + QStringLiteral("= ") + profileRateText(control.frameRate());
        text += ReplaceText(line, QStringLiteral(","), QStringLiteral(".")) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool Module_W_IC::SavePropertyIni(VideoControl& control, qint16 number)
{
    if (!control.deviceValid()) {
        lastError_ = QStringLiteral("No video capture device is open");
        return false;
    }
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves any
    // existing profile untouched; lastError_ then takes the file's reason.
    QSaveFile file(profilePath(control.deviceName(), number));
    if (!file.open(QIODevice::WriteOnly) || file.write(profileContent(control)) < 0 || !file.commit()) {
        lastError_ = file.errorString();
        return false;
    }
    return true;
}

void Module_W_IC::PreparePhysicalUnits(VideoControl& control)
{
    withLiveStopped(control, [&] {
        // Name and format are read before the unit switches, so that the device can be reopened
        // with the same ones. Clearing the name and setting it again reopens the device, and the
        // format is restored only when the reopen succeeds.
        const QString name = control.deviceName();
        const QString format = control.videoFormat();
        SetExposurePhysicalUnits(control, true);
        SetIrisPhysicalUnits(control, true);
        control.setDeviceName(QString());
        if (control.setDeviceName(name))
            control.setVideoFormat(format);
    });
}

void Module_W_IC::LoadPropertyIni(VideoControl& control, qint16 number)
{
    PreparePhysicalUnits(control);
    // If the reopen failed, the device is invalid and nothing is loaded.
    if (!control.deviceValid())
        return;
    QFile file(profilePath(control.deviceName(), number));
    if (!file.open(QIODevice::ReadOnly)) {
        LoadDefaultProperties(control);
        return;
    }
    // The whole file is read and closed before anything is applied. Records are applied in file
    // order, so a later record with the same key overrides an earlier one.
    const QStringList records = profileRecords(file.readAll());
    file.close();
    for (const QString& record : records)
        applyRecord(control, record);
}

void Module_W_IC::applyRecord(VideoControl& control, const QString& record)
{
    // A record without "=" is skipped. The key is the exact text before the first "=", so
    // "Brightness =5" keeps its blank and matches no known key.
    const qsizetype equals = record.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    const QString key = record.left(equals);
    const QString valueText = record.mid(equals + 1);
    QString error;
    // The numeric value, or the error that it does not fit.
    const auto number = [&]() -> std::optional<int> {
        const auto value = toInt32Rounded(leadingNumber(valueText));
        if (!value)
            error = kOverflow;
        return value;
    };
    // The control's own error is recorded only on a refusal, and only when no overflow error is
    // already set for this record.
    const auto act = [&](bool ok) {
        if (!ok && error.isEmpty())
            error = control.lastError();
    };

    if (const auto p = standardPropertyNamed(key)) {
        // Availability and the automatic state are checked at the moment the record is applied, so
        // the order of records in the file decides whether a value is set.
        if (control.propertyAvailable(*p) && (!control.propertyAutoAvailable(*p) || !control.propertyAuto(*p)))
            if (const auto v = number())
                act(control.setPropertyValue(*p, *v));
    } else if (key.endsWith(kAutoSuffix) && standardPropertyNamed(key.chopped(kAutoSuffix.size()))) {
        const VideoProperty p = *standardPropertyNamed(key.chopped(kAutoSuffix.size()));
        if (control.propertyAutoAvailable(p))
            act(control.setPropertyAuto(p, valueText == QLatin1String("True")));
    } else if (key == kWhiteBalanceRed || key == kWhiteBalanceBlue) {
        const auto component = key == kWhiteBalanceRed ? WhiteBalanceComponent::Red : WhiteBalanceComponent::Blue;
        if (control.whiteBalanceAvailable(component))
            if (const auto v = number())
                act(control.setWhiteBalanceValue(component, *v));
    } else if (key == kWhiteBalanceRedAuto) {
        if (control.whiteBalanceAutoAvailable())
            act(control.setWhiteBalanceAuto(leadingNumber(valueText) != 0.0));
    } else if (key == kFlipHorizontal) {
        if (control.flipAvailable())
            if (const auto v = number())
                act(control.setFlip(*v != 0));
    } else if (key == kFrameRate) {
        if (!control.frameRates().isEmpty()) {
            // Replacing "," by "." keeps the length, so the value still begins at the same offset
            // after the "=".
            const QString fixed = ReplaceText(record, QStringLiteral(","), QStringLiteral("."));
            // The rate is narrowed to float and then compared exactly with the listed rates.
            SelectFrameRate(control, static_cast<float>(leadingNumber(fixed.mid(equals + 1))));
        }
    }
    if (!error.isEmpty())
        asker_.tell(error + QLatin1Char(' ') + key);
}

void Module_W_IC::SelectFrameRate(VideoControl& control, float rate)
{
    // Only a listed rate exactly equal to the requested one is selected; an unlisted rate changes
    // nothing.
    for (const float listed : control.frameRates())
        if (listed == rate)
            withLiveStopped(control, [&] { control.setFrameRate(listed); });
}

void Module_W_IC::SelectMaxFrameRate(VideoControl& control)
{
    const QList<float> rates = control.frameRates();
    if (rates.isEmpty())
        return;
    // The highest listed rate wins; when rates tie, the first of them is kept.
    float best = rates.first();
    for (const float rate : rates)
        if (rate > best)
            best = rate;
    withLiveStopped(control, [&] { control.setFrameRate(best); });
}

bool Module_W_IC::ExposurePhysicalUnits(const VideoControl& control)
{
    const auto units = control.physicalUnits();
    // When the device reports no physical-units state, this reads as false.
    return units && units->exposure;
}

bool Module_W_IC::IrisPhysicalUnits(const VideoControl& control)
{
    const auto units = control.physicalUnits();
    return units && units->iris;
}

void Module_W_IC::SetExposurePhysicalUnits(VideoControl& control, bool on)
{
    // Each setter writes both switches, reading the other one's present state first, so changing
    // one keeps the other; an unreadable state is written back as off.
    control.setPhysicalUnits({on, IrisPhysicalUnits(control)});
}

void Module_W_IC::SetIrisPhysicalUnits(VideoControl& control, bool on)
{
    control.setPhysicalUnits({ExposurePhysicalUnits(control), on});
}

void Module_W_IC::LoadDefaultProperties(VideoControl& control)
{
    // Every step stands alone: a property the device refuses does not stop the rest.
    for (const VideoProperty p : kDefaultsOrder) {
        if (!control.propertyAvailable(p))
            continue;
        // Automatic is switched off before the value is written, so that the default actually
        // takes effect.
        if (control.propertyAutoAvailable(p))
            control.setPropertyAuto(p, false);
        control.setPropertyValue(p, control.propertyDefault(p));
    }

    if (control.propertyAvailable(VideoProperty::Iris)) {
        if (control.propertyAutoAvailable(VideoProperty::Iris))
            control.setPropertyAuto(VideoProperty::Iris, false);
        control.setPropertyValue(VideoProperty::Iris, IrisPhysicalUnits(control)
                                                          ? 20
                                                          : control.propertyDefault(VideoProperty::Iris));
    }

    if (control.propertyAvailable(VideoProperty::Exposure)) {
        const bool hasAuto = control.propertyAutoAvailable(VideoProperty::Exposure);
        // The automatic switch is changed with physical units off, and they go on again at once.
        const auto switchAuto = [&](bool on) {
            SetExposurePhysicalUnits(control, false);
            control.setPropertyAuto(VideoProperty::Exposure, on);
            SetExposurePhysicalUnits(control, true);
        };
        if (hasAuto)
            switchAuto(false);
        // The value is chosen and written while automatic is off, between the two switch changes.
        control.setPropertyValue(VideoProperty::Exposure, ExposurePhysicalUnits(control)
                                                              ? -5
                                                              : control.propertyDefault(VideoProperty::Exposure));
        if (hasAuto)
            switchAuto(true);
    }

    const bool whiteBalanceHasAuto = control.whiteBalanceAutoAvailable();
    if (control.whiteBalanceAvailable(WhiteBalanceComponent::Red)) {
        if (whiteBalanceHasAuto)
            control.setWhiteBalanceAuto(false);
        control.setWhiteBalanceValue(WhiteBalanceComponent::Blue,
                                     control.whiteBalanceDefault(WhiteBalanceComponent::Blue));
        control.setWhiteBalanceValue(WhiteBalanceComponent::Red,
                                     control.whiteBalanceDefault(WhiteBalanceComponent::Red));
    }
    // Also on cameras with a colour temperature but no red and blue balance (most UVC
    // cameras): their temperature default above switched the one automatic switch off.
    if (whiteBalanceHasAuto)
        control.setWhiteBalanceAuto(true);

    // The reset ends on the highest frame rate the device lists, with the video stopped around the
    // change if it was live.
    SelectMaxFrameRate(control);
}

} // namespace ortivue
