#include "viewer/PicShowSave.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ortivue {

namespace {
// The number a setting starts with, as the clinic's settings have always been read:
// leading blanks skipped, trailing text ignored, no number at all gives 0.
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}
} // namespace

int saveQualityFactor(const QString& setting)
{
    const double value = std::clamp(std::round(leadingNumber(setting)), 2.0, 255.0);
    return static_cast<int>(value);
}

QString saveFilePath(const QString& folder, const QString& typedName, bool* refused)
{
    if (refused)
        *refused = false;
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        if (refused)
            *refused = true;
        return {};
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".jpg");
}

} // namespace ortivue
