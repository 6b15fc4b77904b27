/*
 * Converts between log2 seconds and 100 us ticks by rounding to the nearest whole value: -5 gives
 * 312.5, rounded to 313 ticks, and 313 ticks gives -5 again.
 */
#include "platform/video/ExposureUnits.h"

#include <cmath>
#include <limits>

namespace ortivue {

namespace {
constexpr double kTicksPerSecond = 10000.0;
}

int exposureTicksFromLog2Seconds(int log2Seconds)
{
    const double ticks = std::ldexp(kTicksPerSecond, log2Seconds);
    // Clamped before the cast, since 2^18 seconds already exceeds INT_MAX ticks.
    if (ticks >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return ticks < 1.0 ? 1 : static_cast<int>(std::lround(ticks));
}

int exposureLog2SecondsFromTicks(int ticks)
{
    if (ticks < 1)
        ticks = 1;
    return static_cast<int>(std::lround(std::log2(ticks / kTicksPerSecond)));
}

} // namespace ortivue
