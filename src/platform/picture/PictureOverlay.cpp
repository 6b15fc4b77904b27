/*
 * Carries vector marks from a picture's original coordinates to where it is shown, and paints
 * them. recipeGeometryTransform composes a recipe's crop, flips and quarter turn into one
 * transform, mapped moves a PictureOverlay's points through such a transform, and paintOverlay
 * draws them into a painter, sizing everything by the caller's unit.
 */
#include "platform/picture/PictureOverlay.h"

#include "platform/picture/FontMapping.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace ortivue {

namespace {
const QColor kLineColour(255, 220, 0);
const QColor kSelectedColour(0, 230, 255);
const QColor kCaptionBack(0, 0, 0, 170);
constexpr double kLineWidth = 2.0;
constexpr double kHandleSize = 6.0;
} // namespace

PictureOverlay PictureOverlay::mapped(const QTransform& transform) const
{
    // Key and chart number carry over; only the points move.
    PictureOverlay out = *this;
    for (OverlayMark& mark : out.marks)
        for (QPointF& point : mark.points)
            point = transform.map(point);
    return out;
}

QTransform recipeGeometryTransform(const ViewRecipe& recipe, QSize original)
{
    QTransform transform;
    QSizeF size = original;
    // Clipped to the original; a crop wholly outside it means no crop.
    const QRect crop = recipe.crop.isEmpty() ? QRect() : recipe.crop.intersected(QRect(QPoint(0, 0), original));
    if (!crop.isEmpty()) {
        transform *= QTransform::fromTranslate(-crop.x(), -crop.y());
        size = crop.size();
    }
    // Each *= applies after the steps before it.
    if (recipe.flipHorizontal)
        transform *= QTransform(-1, 0, 0, 1, size.width(), 0);
    if (recipe.flipVertical)
        transform *= QTransform(1, 0, 0, -1, 0, size.height());
    // -90 counts as 270; other angles leave the picture unturned.
    switch (((recipe.rotation % 360) + 360) % 360) {
    case 90: // clockwise: the left edge becomes the top
        // On 200 x 100, the corner (200, 0) lands at (100, 200).
        transform *= QTransform(0, 1, -1, 0, size.height(), 0);
        break;
    case 180:
        transform *= QTransform(-1, 0, 0, -1, size.width(), size.height());
        break;
    case 270:
        transform *= QTransform(0, -1, 1, 0, 0, size.width());
        break;
    default:
        break;
    }
    return transform;
}

void paintOverlay(QPainter& painter, const PictureOverlay& overlay, const QTransform& toTarget, double unit,
                  bool smoothLines)
{
    if (overlay.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, smoothLines);
    // A Korean face: the caption of an uncalibrated picture says so in Korean.
    QFont font = painter.font();
    font.setFamily(mappedFontFamily(QStringLiteral("굴림")));
    // 13 px times unit, at least 1: unit 4 gives 52 px.
    font.setPixelSize(qMax(1, qRound(13 * unit)));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const OverlayMark& mark : overlay.marks) {
        if (mark.points.isEmpty())
            continue;
        QPolygonF line;
        for (const QPointF& point : mark.points)
            line << toTarget.map(point);
        const QColor colour = mark.selected ? kSelectedColour : kLineColour;
        // A dark edge under the line keeps it visible on bright and dark pictures alike.
        painter.setPen(QPen(QColor(0, 0, 0, 160), (kLineWidth + 2) * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line);
        painter.setPen(QPen(colour, kLineWidth * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line);
        painter.setBrush(colour);
        // Square handles, 6 units wide and centred on each point.
        const double half = kHandleSize * unit / 2;
        for (const QPointF& point : std::as_const(line))
            painter.drawRect(QRectF(point.x() - half, point.y() - half, 2 * half, 2 * half));
        painter.setBrush(Qt::NoBrush);
        if (mark.caption.isEmpty())
            continue;
        // Beside the middle point for an angle (its vertex), else beside the last point.
        const QPointF at = line.size() == 3 && mark.caption.endsWith(QChar(0x00B0)) ? line.at(1) : line.last();
        // Text bounds padded 3 units sideways and 1 vertically, then placed 6 right of and 4 below
        // the anchor.
        QRectF box = metrics.boundingRect(mark.caption).adjusted(-3 * unit, -1 * unit, 3 * unit, 1 * unit);
        box.moveTopLeft(at + QPointF(6 * unit, 4 * unit));
        painter.fillRect(box, kCaptionBack);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, mark.caption);
    }
    painter.restore();
}

} // namespace ortivue
