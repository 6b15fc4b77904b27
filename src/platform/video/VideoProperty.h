#pragma once

#include <QString>
#include <array>

namespace ortivue {

// The camera properties a capture device may offer. The first fifteen are the standard
// properties a camera profile saves, in profile order; the last two are only touched by
// the defaults reset.
enum class VideoProperty {
    Brightness,
    Contrast,
    Saturation,
    Hue,
    BacklightCompensation,
    Exposure,
    Gain,
    Gamma,
    Sharpness,
    Focus,
    Iris,
    Zoom,
    Pan,
    Tilt,
    Roll,
    ColorEnable,
    WhiteBalance,
};

inline constexpr int kStandardPropertyCount = 15;
inline constexpr int kVideoPropertyCount = 17;

inline constexpr std::array<VideoProperty, kStandardPropertyCount> kStandardProperties = {
    VideoProperty::Brightness, VideoProperty::Contrast, VideoProperty::Saturation,
    VideoProperty::Hue,        VideoProperty::BacklightCompensation, VideoProperty::Exposure,
    VideoProperty::Gain,       VideoProperty::Gamma,    VideoProperty::Sharpness,
    VideoProperty::Focus,      VideoProperty::Iris,     VideoProperty::Zoom,
    VideoProperty::Pan,        VideoProperty::Tilt,     VideoProperty::Roll,
};

inline constexpr int propertyIndex(VideoProperty p) { return static_cast<int>(p); }

// The property's name as profiles and dialogs spell it ("Brightness", "BacklightCompensation").
QString videoPropertyName(VideoProperty property);

struct PropertyRange {
    int minimum = 0;
    int maximum = 0;
    bool operator==(const PropertyRange&) const = default;
};

// The two white-balance components that are set apart from the standard properties.
enum class WhiteBalanceComponent { Red, Blue };

// Which of the two physical-units switches.
struct PhysicalUnits {
    bool exposure = false; // exposure value v means 2^v seconds
    bool iris = false;     // iris value means tenths of an f-number
    bool operator==(const PhysicalUnits&) const = default;
};

} // namespace ortivue
