/*
 * Maps each camera property to the fixed name that profiles and dialogs use, with one literal per
 * enumerator.
 */
#include "platform/video/VideoProperty.h"

namespace ortivue {

QString videoPropertyName(VideoProperty property)
{
    // Each enumerator has its own case, so a property added to the enum without a case here gets
    // the empty name below.
    switch (property) {
    case VideoProperty::Brightness: return QStringLiteral("Brightness");
    case VideoProperty::Contrast: return QStringLiteral("Contrast");
    case VideoProperty::Saturation: return QStringLiteral("Saturation");
    case VideoProperty::Hue: return QStringLiteral("Hue");
    case VideoProperty::BacklightCompensation: return QStringLiteral("BacklightCompensation");
    case VideoProperty::Exposure: return QStringLiteral("Exposure");
    case VideoProperty::Gain: return QStringLiteral("Gain");
    case VideoProperty::Gamma: return QStringLiteral("Gamma");
    case VideoProperty::Sharpness: return QStringLiteral("Sharpness");
    case VideoProperty::Focus: return QStringLiteral("Focus");
    case VideoProperty::Iris: return QStringLiteral("Iris");
    case VideoProperty::Zoom: return QStringLiteral("Zoom");
    case VideoProperty::Pan: return QStringLiteral("Pan");
    case VideoProperty::Tilt: return QStringLiteral("Tilt");
    case VideoProperty::Roll: return QStringLiteral("Roll");
    case VideoProperty::ColorEnable: return QStringLiteral("ColorEnable");
    case VideoProperty::WhiteBalance: return QStringLiteral("WhiteBalance");
    }
    // Reached only for a value outside the enumerators, such as one cast from an out-of-range
    // integer; the caller then gets an empty name.
    return {};
}

} // namespace ortivue
