/*
 * Maps the font names that forms and settings carry onto installed families: the first three names
 * become NanumGothicCoding, the next three and an empty name become NanumGothic, and other names
 * pass through unchanged.
 */
#include "platform/picture/FontMapping.h"

namespace ortivue {

QString mappedFontFamily(const QString& name)
{
    if (name == QStringLiteral("굴림체") || name == QStringLiteral("GulimChe") || name == QStringLiteral("돋움체"))
        return QStringLiteral("NanumGothicCoding");
    if (name == QStringLiteral("MS Sans Serif") || name == QStringLiteral("굴림") || name == QStringLiteral("돋움") ||
        name.isEmpty())
        return QStringLiteral("NanumGothic");
    return name;
}

QFont mappedFont(const QString& name, double points, bool bold)
{
    QFont font(mappedFontFamily(name));
    // A size of zero or below falls back to 9 points, so a missing size still gives a usable font.
    font.setPointSizeF(points > 0 ? points : 9);
    font.setBold(bold);
    return font;
}

} // namespace ortivue
