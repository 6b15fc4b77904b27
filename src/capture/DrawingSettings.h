#pragma once

#include "platform/picture/PictureDrawing.h"

#include <QString>
#include <QStringList>
#include <array>

namespace ortivue {

// The drawing tools' settings of the capture window's large view and the menus that
// choose them. Each loading of the window starts from these defaults.
struct DrawingSettings {
    enum Tool : qint16 { Freehand = 0, StraightLine = 1, Rectangle = 2, Ellipse = 3, Text = 4, Pointer = 5 };

    qint16 Draw_Tool = Pointer;
    bool Zoom_On = false;
    qint16 Zoom_Kind = 0; // 1 partial zoom, 0 magnifier
    quint32 Draw_Color = 192;
    qint16 Line_Width = 2;
    qint16 Zoom_Percent = 150;
    QString Font_Name = QStringLiteral("굴림체");
    float Font_Size = 10;
    bool Font_Bold = true;
    bool Font_Italic = false;
    bool Font_Strike = false;
    bool Font_Under = false;

    struct Colour {
        const char* caption;
        quint32 value;
    };
    // MenuColorSel(0) to (9). Entry 8 is the system's window-text colour.
    static const std::array<Colour, 10>& colours();
    static QStringList lineWidthCaptions();
    static QStringList zoomCaptions();

    // MenuLineWidthSel(i): 2 for the thin line, i * 3 + 1 otherwise.
    static qint16 lineWidthOf(int entry) { return entry == 0 ? 2 : qint16(entry * 3 + 1); }
    // The numeric value of a zoom caption's first three characters ("250 %" gives 250).
    static qint16 zoomPercentOf(const QString& caption);

    void chooseColour(int entry);

    // The captions of the font submenu's information entries: name, size, bold, italic,
    // underline, strikethrough.
    QStringList fontInformation() const;

    // The pen of a finished shape: solid, Line_Width, Draw_Color, copy mode, the text font.
    // `scale` turns the view's pen units into picture pixels (how many picture pixels one
    // screen pixel of the large view covers).
    PictureDrawing pen(double scale = 1.0) const;
};

} // namespace ortivue
