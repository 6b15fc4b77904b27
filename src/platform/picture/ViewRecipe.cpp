/*
 * Holds the recipe's text form, its ranges and its crop check. toText() writes only the fields
 * that differ from the identity. fromText() reads them back without clamping, so a caller runs
 * clampRecipe() afterwards. clampRecipe() returns field names, and clampedFieldsText() turns them
 * into the one message a window shows.
 */
#include "platform/picture/ViewRecipe.h"

#include <algorithm>
#include <cmath>

namespace ortivue {

namespace {

constexpr int kToneLimit = 100;
constexpr double kGammaLow = 0.1;
constexpr double kGammaHigh = 5.0;
constexpr int kSharpenLimit = 1000;
constexpr int kSampleLimit = 65535;

// Returns whether the value changed, so the caller reports only the fields that were actually
// moved.
template <typename T> bool clampField(T& value, T low, T high)
{
    const T clamped = std::clamp(value, low, high);
    if (clamped == value)
        return false;
    value = clamped;
    return true;
}

bool readBool(const QString& text, bool& ok)
{
    // Only "1" and "0" count as read; any other text gives false with `ok` unset, and the key is
    // reported as unreadable.
    ok = text == QLatin1String("1") || text == QLatin1String("0");
    return text == QLatin1String("1");
}

} // namespace

bool ViewRecipe::changesTone() const
{
    // Sharpening counts as a tone change here, although it is not a table step.
    return brightness != 0 || contrast != 0 || gamma != 1.0 || invert || sharpen != 0 || hasWindow();
}

QSize ViewRecipe::shownSize(QSize original) const
{
    // A 300x200 crop turned by 90 gives 200x300.
    QSize size = crop.isEmpty() ? original : crop.size();
    if (rotation == 90 || rotation == 270)
        size.transpose();
    return size;
}

QString ViewRecipe::toText() const
{
    QStringList parts;
    if (rotation != 0)
        parts << QStringLiteral("rotate=%1").arg(rotation);
    if (flipHorizontal)
        parts << QStringLiteral("fliph=1");
    if (flipVertical)
        parts << QStringLiteral("flipv=1");
    if (!crop.isEmpty())
        parts << QStringLiteral("crop=%1,%2,%3,%4").arg(crop.x()).arg(crop.y()).arg(crop.width()).arg(crop.height());
    if (brightness != 0)
        parts << QStringLiteral("brightness=%1").arg(brightness);
    if (contrast != 0)
        parts << QStringLiteral("contrast=%1").arg(contrast);
    // Six significant digits keep values such as 2.2 short and exact when read back.
    if (gamma != 1.0)
        parts << QStringLiteral("gamma=%1").arg(gamma, 0, 'g', 6);
    if (invert)
        parts << QStringLiteral("invert=1");
    if (sharpen != 0)
        parts << QStringLiteral("sharpen=%1").arg(sharpen);
    if (hasWindow())
        parts << QStringLiteral("window=%1,%2").arg(windowCentre).arg(windowWidth);
    return parts.join(u';');
}

ViewRecipe ViewRecipe::fromText(const QString& text, QStringList* unreadable)
{
    ViewRecipe recipe;
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // A part without '=' has index -1: left() then returns the whole part as the key and the
        // value stays empty, so a known key fails to read.
        const qsizetype equals = part.indexOf(u'=');
        const QString key = part.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("rotate")) {
            // A failed toInt() gives 0, which is the identity, so a bad number leaves the field as
            // it was.
            recipe.rotation = value.toInt(&ok);
        } else if (key == QLatin1String("fliph")) {
            recipe.flipHorizontal = readBool(value, ok);
        } else if (key == QLatin1String("flipv")) {
            recipe.flipVertical = readBool(value, ok);
        } else if (key == QLatin1String("crop")) {
            const QStringList numbers = value.split(u',');
            int n[4] = {};
            ok = numbers.size() == 4;
            // The loop stops at the first number that does not read, and the crop is then left
            // empty.
            for (int i = 0; ok && i < 4; ++i)
                n[i] = numbers.at(i).toInt(&ok);
            if (ok)
                recipe.crop = QRect(n[0], n[1], n[2], n[3]);
        } else if (key == QLatin1String("brightness")) {
            recipe.brightness = value.toInt(&ok);
        } else if (key == QLatin1String("contrast")) {
            recipe.contrast = value.toInt(&ok);
        } else if (key == QLatin1String("gamma")) {
            const double gamma = value.toDouble(&ok);
            ok = ok && std::isfinite(gamma);
            if (ok)
                recipe.gamma = gamma;
        } else if (key == QLatin1String("invert")) {
            recipe.invert = readBool(value, ok);
        } else if (key == QLatin1String("sharpen")) {
            recipe.sharpen = value.toInt(&ok);
        } else if (key == QLatin1String("window")) {
            const QStringList numbers = value.split(u',');
            bool centreOk = false;
            ok = numbers.size() == 2;
            // Both numbers must read; the centre's result is kept apart because `ok` is reused for
            // the width.
            const int centre = ok ? numbers.at(0).toInt(&centreOk) : 0;
            const int width = ok ? numbers.at(1).toInt(&ok) : 0;
            ok = ok && centreOk;
            if (ok) {
                recipe.windowCentre = centre;
                recipe.windowWidth = width;
            }
        } else {
            continue; // a key a later version added
        }
        // A key is reported once for each part that fails, so a duplicated bad key appears twice.
        if (!ok && unreadable)
            unreadable->append(key);
    }
    return recipe;
}

QStringList clampRecipe(ViewRecipe& recipe)
{
    QStringList clamped;
    // Brings any angle into 0..359 first, negatives included, so -90 becomes 270.
    const int quarter = ((recipe.rotation % 360) + 360) % 360;
    // Rounds to the nearest quarter, with 315 and above wrapping to 0: 100 gives 90, and 350 gives
    // 0.
    const int rounded = (quarter + 45) / 90 % 4 * 90;
    // A negative angle such as -90 ends as 270 and is reported, even though it shows the same
    // turn.
    if (rounded != recipe.rotation) {
        recipe.rotation = rounded;
        clamped << QStringLiteral("rotation");
    }
    // A crop with a zero or negative width or height, other than the null rect, is dropped back to
    // the whole picture.
    if (recipe.crop.isValid() == false && !recipe.crop.isNull()) {
        recipe.crop = QRect();
        clamped << QStringLiteral("crop");
    }
    if (clampField(recipe.brightness, -kToneLimit, kToneLimit))
        clamped << QStringLiteral("brightness");
    if (clampField(recipe.contrast, -kToneLimit, kToneLimit))
        clamped << QStringLiteral("contrast");
    // A NaN or infinite gamma is reset to 1 before clamping, because std::clamp cannot order it.
    if (!std::isfinite(recipe.gamma)) {
        recipe.gamma = 1.0;
        clamped << QStringLiteral("gamma");
    } else if (clampField(recipe.gamma, kGammaLow, kGammaHigh)) {
        clamped << QStringLiteral("gamma");
    }
    if (clampField(recipe.sharpen, 0, kSharpenLimit))
        clamped << QStringLiteral("sharpen");
    const bool centre = clampField(recipe.windowCentre, 0, kSampleLimit);
    // The width may reach 65536, so a window can span every 16-bit sample.
    const bool width = clampField(recipe.windowWidth, 0, kSampleLimit + 1);
    if (centre || width)
        clamped << QStringLiteral("window");
    return clamped;
}

QString clampedFieldsText(const QStringList& fields)
{
    QStringList names;
    // Unknown names pass through unchanged, and the names keep the order of `fields`.
    for (const QString& field : fields) {
        if (field == QLatin1String("rotation"))
            names << QStringLiteral("회전");
        else if (field == QLatin1String("crop"))
            names << QStringLiteral("자르기");
        else if (field == QLatin1String("brightness"))
            names << QStringLiteral("밝기");
        else if (field == QLatin1String("contrast"))
            names << QStringLiteral("대비");
        else if (field == QLatin1String("gamma"))
            names << QStringLiteral("감마");
        else if (field == QLatin1String("sharpen"))
            names << QStringLiteral("선명도");
        else if (field == QLatin1String("window"))
            names << QStringLiteral("윈도우");
        else
            names << field;
    }
    // No clamped field means no message, not an empty heading.
    if (names.isEmpty())
        return {};
    return QStringLiteral("조정값이 범위를 벗어나 고쳐서 보여줍니다: %1").arg(names.join(QStringLiteral(", ")));
}

bool cropFits(const ViewRecipe& recipe, QSize size)
{
    // The crop must lie wholly inside the picture's rectangle; a partial overlap does not fit.
    return recipe.crop.isEmpty() || QRect(QPoint(0, 0), size).contains(recipe.crop);
}

} // namespace ortivue
