/*
 * Turns the drawing tools' settings into pixels. Colour values become QColors, either as packed
 * RGB or as a palette role for system colours, and the small factories build the shapes. paint()
 * sets pen, brush, font and raster mode on any painter and draws one shape. drawInto() writes a
 * shape into a picture for good: it makes the picture writable RGB888, uses reach() to bound the
 * patch the shape can touch, paints a 32-bit copy of that patch, and copies its rows back.
 */
#include "platform/picture/PictureDrawing.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstring>

namespace ortivue {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QPalette::ColorRole roleOfSystemColour(quint32 index)
{
    switch (index) {
    case 5: return QPalette::Base;             // window background
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 18: return QPalette::ButtonText;
    default: return QPalette::WindowText;      // 8, and anything unknown
    }
}

} // namespace

QPalette systemPalette()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    // QPalette() alone would be built from black and give white text.
    return QPalette(Qt::black, Qt::white, Qt::white, Qt::black, Qt::gray, Qt::black, Qt::white, Qt::white, Qt::white);
}

QColor colourFromValue(quint32 value, const QPalette& palette)
{
    // With the flag set only the low byte counts: 0x80000008 gives index 8, which falls to the
    // default case and so to WindowText, taken from the Active colour group.
    if (value & kSystemColourFlag)
        return palette.color(QPalette::Active, roleOfSystemColour(value & 0xFFu));
    // Red sits in the lowest byte, so the default pen value 192 (0x0000C0) gives red 192, green 0,
    // blue 0.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

DrawingShape DrawingShape::line(QPointF from, QPointF to)
{
    DrawingShape shape;
    shape.kind = Kind::Line;
    shape.from = from;
    shape.to = to;
    return shape;
}

DrawingShape DrawingShape::rectangle(qreal left, qreal top, qreal width, qreal height)
{
    DrawingShape shape;
    shape.kind = Kind::Rectangle;
    shape.box = QRectF(left, top, width, height);
    return shape;
}

DrawingShape DrawingShape::ellipse(qreal left, qreal top, qreal width, qreal height)
{
    DrawingShape shape;
    shape.kind = Kind::Ellipse;
    shape.box = QRectF(left, top, width, height);
    return shape;
}

DrawingShape DrawingShape::text(const QRectF& box, const QString& text)
{
    DrawingShape shape;
    shape.kind = Kind::Text;
    shape.box = box;
    shape.words = text;
    return shape;
}

QFont PictureDrawing::font() const
{
    QFont result;
    if (!fontName.isEmpty())
        result.setFamily(fontName);
    // Points to pixels at 96 per 72: the default 10 points gives 13.33, rounded to 13 pixels. The
    // floor of 1 keeps a zero or tiny size a valid pixel size.
    result.setPixelSize(std::max(1, qRound(fontSize * 96.0 / 72.0)));
    result.setBold(fontBold);
    result.setItalic(fontItalic);
    result.setStrikeOut(fontStrikeOut);
    result.setUnderline(fontUnderline);
    return result;
}

void PictureDrawing::paint(QPainter& painter, const DrawingShape& shape, const QPalette& palette) const
{
    painter.save();
    const bool invert = mode == DrawingMode::Invert;
    // Inverting must touch every pixel exactly once and fully, or a second pass would
    // not restore it: no antialiasing there.
    painter.setRenderHint(QPainter::Antialiasing, !invert);
    painter.setRenderHint(QPainter::TextAntialiasing, !invert);
    if (invert)
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);

    // A width of 0 or less still draws 1 pixel wide. Rectangles get mitred joins so their corners
    // stay square; lines and ellipses get round ones.
    QPen pen(colourFromValue(penColour, palette), std::max(1, penWidth), penStyle, Qt::RoundCap,
             shape.kind == DrawingShape::Kind::Rectangle ? Qt::MiterJoin : Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(transparentFill ? QBrush(Qt::NoBrush) : QBrush(colourFromValue(fillColour, palette)));

    switch (shape.kind) {
    case DrawingShape::Kind::Line:
        painter.drawLine(shape.from, shape.to);
        break;
    case DrawingShape::Kind::Rectangle:
        // Normalising makes a box dragged up or left, with negative width or height, draw the same
        // as one dragged down and right.
        painter.drawRect(shape.box.normalized());
        break;
    case DrawingShape::Kind::Ellipse:
        painter.drawEllipse(shape.box.normalized());
        break;
    case DrawingShape::Kind::Text: {
        QFont textFont = font();
        if (invert)
            textFont.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(textFont);
        painter.drawText(shape.box, kTextFlags, shape.words);
        break;
    }
    }
    painter.restore();
}

QRect PictureDrawing::reach(const DrawingShape& shape) const
{
    QRectF area;
    switch (shape.kind) {
    case DrawingShape::Kind::Line:
        area = QRectF(shape.from, shape.to).normalized();
        break;
    case DrawingShape::Kind::Rectangle:
    case DrawingShape::Kind::Ellipse:
        area = shape.box.normalized();
        break;
    case DrawingShape::Kind::Text:
        // Words wider than the box run past it, as they do on screen.
        area = shape.box.normalized().united(
            QFontMetricsF(font()).boundingRect(shape.box, kTextFlags, shape.words));
        break;
    }
    // The pen is centred on the outline, so half its width falls outside the box; the extra 2
    // covers rounding. A 2-pixel pen gives a 4-pixel margin on each side.
    const qreal margin = std::max(1, penWidth) + 2;
    return area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void PictureDrawing::drawInto(Picture& picture, const DrawingShape& shape, const QPalette& palette) const
{
    if (!picture.holdsPicture())
        return;
    // mutableImage() detaches first, so drawing never reaches other copies of the picture, and the
    // kept JPEG bytes are dropped.
    QImage& image = picture.mutableImage();
    if (image.format() != QImage::Format_RGB888) {
        image = image.convertToFormat(QImage::Format_RGB888);
        picture.setBitsPerPixel(24);
    }
    // The patch is clipped to the picture; a shape wholly outside it changes nothing.
    const QRect area = reach(shape).intersected(image.rect());
    if (area.isEmpty())
        return;

    // Qt paints raster operations on 32-bit pixels only, so the touched part is painted
    // in that layout and copied back; the rest of a large picture is not converted.
    QImage patch = image.copy(area).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&patch);
        // The shift lets the shape keep its picture coordinates while it lands inside the patch.
        painter.translate(-area.topLeft());
        // The painter must end, at the close of this block, before the patch is converted back.
        paint(painter, shape, palette);
    }
    const QImage painted = patch.convertToFormat(QImage::Format_RGB888);
    const size_t rowBytes = size_t(area.width()) * 3;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(image.scanLine(area.top() + y) + size_t(area.left()) * 3, painted.constScanLine(y), rowBytes);
}

} // namespace ortivue
