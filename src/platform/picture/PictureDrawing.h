#pragma once

#include "platform/picture/Picture.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace ortivue {

// Colour values are 32-bit numbers with red in the lowest byte, then green, then blue.
// A value with the top bit set names a system colour by its index in the low byte, the
// way Windows wrote them; it follows the desktop's palette. The drawing colour "black"
// of the colour menu is the window-text colour, 0x80000008.
inline constexpr quint32 kSystemColourFlag = 0x80000000u;
inline constexpr quint32 kWindowTextColour = kSystemColourFlag | 8u;
inline constexpr quint32 kButtonTextColour = kSystemColourFlag | 18u;

// The palette system colours are taken from: the application's, or, with no graphical
// application running, black text on white.
QPalette systemPalette();

// The colour a value stands for; system colours are looked up in `palette`. Unknown
// system indexes give the window-text colour.
QColor colourFromValue(quint32 value, const QPalette& palette = systemPalette());

// How drawn pixels combine with the picture. Invert replaces each covered pixel by its
// inverse whatever the pen colour, so drawing the same shape twice restores the pixels:
// the rubber shapes that follow the mouse are drawn that way.
enum class DrawingMode { Copy, Invert };

// One thing to draw, in picture pixels.
struct DrawingShape {
    enum class Kind { Line, Rectangle, Ellipse, Text };

    static DrawingShape line(QPointF from, QPointF to);
    static DrawingShape rectangle(qreal left, qreal top, qreal width, qreal height);
    // The ellipse inscribed in the box.
    static DrawingShape ellipse(qreal left, qreal top, qreal width, qreal height);
    // Text laid out from the box's top-left corner, wrapped at its width.
    static DrawingShape text(const QRectF& box, const QString& text);

    Kind kind = Kind::Line;
    QPointF from;
    QPointF to;
    QRectF box;
    QString words;
};

// The pen, fill and font of the drawing tools, and the two ways to use them: paint a
// shape on any painter (a widget paints its rubber shapes on screen only), or draw it
// into a picture's pixels, where it persists.
class PictureDrawing {
public:
    quint32 penColour = 192; // a colour value, see colourFromValue()
    int penWidth = 2;        // pixels
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool transparentFill = true;
    quint32 fillColour = 0xFFFFFF;
    DrawingMode mode = DrawingMode::Copy;

    QString fontName;  // empty: the application's default family
    qreal fontSize = 10; // points
    bool fontBold = false;
    bool fontItalic = false;
    bool fontStrikeOut = false;
    bool fontUnderline = false;

    // Point sizes are taken at 96 dots per inch (15 twips per pixel), the scale at which
    // text positions on the pictures are measured, whatever density a file declares.
    QFont font() const;

    // Paints the shape with these settings; the painter's state is restored afterwards.
    void paint(QPainter& painter, const DrawingShape& shape, const QPalette& palette = systemPalette()) const;

    // Draws the shape into the picture's pixels (detached from other holders first). A
    // grey-level picture becomes a 24-bit colour one so the pen keeps its colour. Nothing
    // happens to an empty picture.
    void drawInto(Picture& picture, const DrawingShape& shape, const QPalette& palette = systemPalette()) const;

private:
    QRect reach(const DrawingShape& shape) const;
};

} // namespace ortivue
