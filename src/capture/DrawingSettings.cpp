/*
 * Holds the fixed tables behind the drawing menus and turns the chosen settings into a pen. The
 * tables are colours, line-width captions and zoom captions. Menu handlers pick an entry by index
 * and store its value in the fields, which pen() then reads.
 */
#include "capture/DrawingSettings.h"

#include <QtMath>

namespace ortivue {

const std::array<DrawingSettings::Colour, 10>& DrawingSettings::colours()
{
    // The position in this table is the menu entry index, so chooseColour(i) takes entry i.
    static const std::array<Colour, 10> table{{
        {"적색", 192},
        {"주황", 33023},
        {"노랑", 8454143},
        {"초록", 32768},
        {"파랑", 16711680},
        {"남색", 8388608},
        {"보라", 8388736},
        {"백색", 16777215},
        {"검정", kWindowTextColour},
        {"회색", 12632256},
    }};
    return table;
}

QStringList DrawingSettings::lineWidthCaptions()
{
    return {QStringLiteral("가는선"), QStringLiteral("중간선"), QStringLiteral("굵은선")};
}

QStringList DrawingSettings::zoomCaptions()
{
    return {QStringLiteral("150 %"), QStringLiteral("200 %"), QStringLiteral("250 %"),
            QStringLiteral("300 %"), QStringLiteral("350 %"), QStringLiteral("400 %")};
}

qint16 DrawingSettings::zoomPercentOf(const QString& caption)
{
    // Like a numeric reading of the leading characters: digits up to the first other one.
    const QString head = caption.left(3).trimmed();
    int value = 0;
    for (const QChar c : head) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return qint16(value);
}

void DrawingSettings::chooseColour(int entry)
{
    // An index outside 0 to 9 leaves Draw_Color unchanged.
    if (entry >= 0 && entry < int(colours().size()))
        Draw_Color = colours()[entry].value;
}

QStringList DrawingSettings::fontInformation() const
{
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); };
    return {
        QStringLiteral("폰트 :   ") + Font_Name,
        QStringLiteral("크기 :   ") + QString::number(double(Font_Size)),
        QStringLiteral("굵게 :   ") + yesNo(Font_Bold),
        QStringLiteral("기울임 : ") + yesNo(Font_Italic),
        QStringLiteral("밑줄 :    ") + yesNo(Font_Under),
        QStringLiteral("중간선 :    ") + yesNo(Font_Strike),
    };
}

PictureDrawing DrawingSettings::pen(double scale) const
{
    PictureDrawing drawing;
    drawing.penColour = Draw_Color;
    // Line_Width 2 at scale 1.5 gives qRound(3.0) = 3; at scale 0.2 it rounds to 0, and the floor
    // of 1 keeps the pen visible.
    drawing.penWidth = qMax(1, qRound(Line_Width * scale));
    drawing.penStyle = Qt::SolidLine;
    drawing.transparentFill = true;
    drawing.mode = DrawingMode::Copy;
    drawing.fontName = Font_Name;
    // The font size scales the same way but stays fractional.
    drawing.fontSize = Font_Size * scale;
    drawing.fontBold = Font_Bold;
    drawing.fontItalic = Font_Italic;
    drawing.fontStrikeOut = Font_Strike;
    drawing.fontUnderline = Font_Under;
    return drawing;
}

} // namespace ortivue
