/*
 * Converts between what a V4L2 driver reports and the capture device's terms. Pixel codes and
 * sizes become "CODE WxH" names and are parsed back, frame intervals become rates, and video
 * properties map to value and automatic-switch control ids. The exposure menu is treated as an
 * on/off switch, duplicate card names are numbered, and capability flags are tested. The functions
 * share no state and depend on nothing but their arguments.
 */
#include "platform/video/V4l2Mapping.h"

#include <QRegularExpression>
#include <linux/videodev2.h>

namespace ortivue {

QString v4l2FormatName(quint32 fourcc, quint32 width, quint32 height)
{
    QString code;
    // Takes the fourcc bytes lowest first, the order v4l2_fourcc packs them, so a code packed from
    // 'Y','U','Y','V' prints as "YUYV".
    for (int shift = 0; shift < 32; shift += 8)
        code += QLatin1Char(static_cast<char>((fourcc >> shift) & 0xFF));
    // Drops padding so a code with trailing blanks or zero bytes prints in its short form;
    // parseV4l2FormatName pads it back.
    while (code.endsWith(QLatin1Char(' ')) || code.endsWith(QChar(0)))
        code.chop(1);
    return QStringLiteral("%1 %2x%3").arg(code).arg(width).arg(height);
}

std::optional<V4l2FormatChoice> parseV4l2FormatName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\S{1,4}) (\\d{1,5})x(\\d{1,5})$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // Pads the code back to four characters with blanks, so a name like "Y8 320x240" gives the
    // same fourcc as the blank-padded code it came from.
    const QByteArray code = match.captured(1).toLatin1().leftJustified(4, ' ');
    V4l2FormatChoice choice;
    choice.fourcc = v4l2_fourcc(code[0], code[1], code[2], code[3]);
    choice.width = match.captured(2).toUInt();
    choice.height = match.captured(3).toUInt();
    // The pattern accepts "0" as a size, so a zero width or height is rejected here.
    if (choice.width == 0 || choice.height == 0)
        return std::nullopt;
    return choice;
}

float v4l2IntervalToRate(quint32 numerator, quint32 denominator)
{
    // A zero numerator would divide by zero, so it reads as rate 0. For example, 1/30 gives 30 and
    // 1001/30000 gives about 29.97.
    if (numerator == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(denominator) / numerator);
}

V4l2ControlMapping v4l2ControlFor(VideoProperty property)
{
    switch (property) {
    case VideoProperty::Brightness: return {V4L2_CID_BRIGHTNESS, 0, V4l2AutoKind::None};
    case VideoProperty::Contrast: return {V4L2_CID_CONTRAST, 0, V4l2AutoKind::None};
    case VideoProperty::Saturation: return {V4L2_CID_SATURATION, 0, V4l2AutoKind::None};
    case VideoProperty::Hue: return {V4L2_CID_HUE, V4L2_CID_HUE_AUTO, V4l2AutoKind::Boolean};
    case VideoProperty::BacklightCompensation: return {V4L2_CID_BACKLIGHT_COMPENSATION, 0, V4l2AutoKind::None};
    case VideoProperty::Exposure:
        return {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, V4l2AutoKind::ExposureMenu};
    case VideoProperty::Gain: return {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN, V4l2AutoKind::Boolean};
    case VideoProperty::Gamma: return {V4L2_CID_GAMMA, 0, V4l2AutoKind::None};
    case VideoProperty::Sharpness: return {V4L2_CID_SHARPNESS, 0, V4l2AutoKind::None};
    case VideoProperty::Focus: return {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, V4l2AutoKind::Boolean};
    case VideoProperty::Iris: return {V4L2_CID_IRIS_ABSOLUTE, 0, V4l2AutoKind::None};
    case VideoProperty::Zoom: return {V4L2_CID_ZOOM_ABSOLUTE, 0, V4l2AutoKind::None};
    case VideoProperty::Pan: return {V4L2_CID_PAN_ABSOLUTE, 0, V4l2AutoKind::None};
    case VideoProperty::Tilt: return {V4L2_CID_TILT_ABSOLUTE, 0, V4l2AutoKind::None};
    // Roll and ColorEnable return an all-zero mapping: valueControl 0 marks a property that V4L2
    // has no control for.
    case VideoProperty::Roll: return {};
    case VideoProperty::ColorEnable: return {};
    case VideoProperty::WhiteBalance:
        return {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE, V4l2AutoKind::Boolean};
    }
    // Reached only for a value outside the enum's listed cases.
    return {};
}

int v4l2ExposureMenuValue(bool automatic, const QList<int>& offeredEntries)
{
    // Turning automatic exposure off always uses the manual entry, whatever the driver offers.
    if (!automatic)
        return V4L2_EXPOSURE_MANUAL;
    // Takes the first offered entry in the order full automatic, aperture priority, shutter
    // priority. If none is offered, V4L2_EXPOSURE_AUTO is returned anyway.
    for (const int preferred : {V4L2_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY, V4L2_EXPOSURE_SHUTTER_PRIORITY})
        if (offeredEntries.contains(preferred))
            return preferred;
    return V4L2_EXPOSURE_AUTO;
}

bool v4l2ExposureMenuIsAutomatic(int menuValue)
{
    // Every entry other than manual, including the priority modes, counts as automatic.
    return menuValue != V4L2_EXPOSURE_MANUAL;
}

QString v4l2UniqueDeviceName(const QString& cardName, const QStringList& namesSoFar)
{
    const QString base = cardName.trimmed().isEmpty() ? QStringLiteral("Video device") : cardName.trimmed();
    QString name = base;
    // Numbering starts at 2 and climbs until the name is unused. With "USB Camera" and "USB Camera
    // #2" taken, the result is "USB Camera #3".
    for (int n = 2; namesSoFar.contains(name); ++n)
        name = QStringLiteral("%1 #%2").arg(base).arg(n);
    return name;
}

bool v4l2CanCapture(quint32 capabilities, quint32 deviceCapabilities)
{
    // When V4L2_CAP_DEVICE_CAPS is set, the device capabilities describe this node alone, so they
    // are used instead of the capabilities of the whole device. Both capture and streaming must be
    // present.
    const quint32 caps = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCapabilities : capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

} // namespace ortivue
