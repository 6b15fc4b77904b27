/*
 * Turns a quality setting's text into an integer from 2 to 255, taken from the number the text
 * starts with.
 */
#include "workstation/QualityFactor.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ortivue {

int qualityFactorFromSetting(const QString& setting)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(setting);
    const double value = match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    // A number too large for a double, such as "1e999", comes out as infinity: a positive one
    // gives 255 and a negative one gives 2. Otherwise " 7.6%" rounds to 8.
    if (!std::isfinite(value))
        return value > 0 ? 255 : 2;
    return int(std::clamp(std::round(value), 2.0, 255.0));
}

} // namespace ortivue
