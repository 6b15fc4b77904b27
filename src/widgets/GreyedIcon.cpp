/*
 * Builds an icon whose disabled state is a grey copy of its normal picture. Each pixel keeps its
 * alpha, and its grey level keeps only 35 percent of its distance from the button face's grey.
 */
#include "widgets/GreyedIcon.h"

#include <QImage>
#include <QPixmap>

namespace ortivue {

namespace {

// How much of a grey level's distance from the face stays in the disabled picture.
constexpr int kKeptContrastPercent = 35;

QPixmap greyed(const QPixmap& picture, const QColor& face)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const int faceGrey = qGray(face.rgb());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // E.g. face grey 200 and pixel grey 0 give 200 + (0 - 200) * 35 / 100 = 130. The
            // result always lies between the two greys, so it stays in 0..255.
            const int grey = faceGrey + (qGray(row[x]) - faceGrey) * kKeptContrastPercent / 100;
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Carries over the source's device pixel ratio, so the greyed copy shows at the same logical
    // size.
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

} // namespace

QIcon withGreyedDisabledState(const QIcon& icon, QSize size, const QColor& face)
{
    // A null icon comes back as it is, with no disabled picture added.
    if (icon.isNull())
        return icon;
    const QPixmap normal = icon.pixmap(size);
    QIcon result;
    result.addPixmap(normal, QIcon::Normal);
    result.addPixmap(greyed(normal, face), QIcon::Disabled);
    return result;
}

} // namespace ortivue
