#pragma once

#include "platform/picture/Picture.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

namespace ortivue {

// One cell of a printable sheet: a text or a picture, with its look.
struct SheetCell {
    QString text;
    Picture picture;     // a picture cell shows its picture scaled into the cell
    QString fontName;    // empty: the sheet's default font
    double fontSize = 0; // points; 0: the sheet's default size
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int shade = -1;      // grey background as equal red, green and blue; -1 none
    bool border = false; // a thin frame round the cell

    bool holdsData() const { return !text.isEmpty() || picture.holdsPicture(); }
};

// The print switches, range and page margins that travel with a sheet.
struct SheetPrintSettings {
    enum Range : qint16 { All = 0, SelectedBlock = 1, CurrentPage = 2, PageRange = 3 };
    enum Orientation : qint16 { Portrait = 1, Landscape = 2 };

    bool colHeaders = false;
    bool rowHeaders = false;
    bool border = false;
    bool gridLines = false;
    bool shadows = false;
    bool color = true;
    bool dataCellsOnly = false; // print only up to the last cell holding data
    qint16 range = All;
    int pageFrom = 1;
    int pageTo = 1;
    // Margins in twips (1440 per inch).
    int marginLeft = 720;
    int marginRight = 720;
    int marginTop = 720;
    int marginBottom = 720;
    qint16 orientation = Portrait;

    bool operator==(const SheetPrintSettings&) const = default;
};

// A cell block by its first and last column and row, all from 1.
struct SheetBlock {
    int col = 1;
    int row = 1;
    int col2 = 1;
    int row2 = 1;
    bool operator==(const SheetBlock&) const = default;
};

// The printable sheet that report forms, print selections and the board's print
// hand to the preview: cells addressed by (row, column) from 1, column widths in
// characters and row heights in points, print switches and margins.
class Sheet {
public:
    static constexpr double kDefaultColWidth = 9.0;    // characters
    static constexpr double kDefaultRowHeight = 12.75; // points
    static constexpr double kPointsPerChar = 5.25;     // one character of the default font

    Sheet(int maxCols = 0, int maxRows = 0)
        : maxCols_(maxCols)
        , maxRows_(maxRows)
    {
    }

    // The sheet's size; writing a cell beyond it grows it.
    int maxCols() const { return maxCols_; }
    int maxRows() const { return maxRows_; }
    void setMaxCols(int cols) { maxCols_ = qMax(0, cols); }
    void setMaxRows(int rows) { maxRows_ = qMax(0, rows); }
    // The last column and row that hold data (0 when the sheet is empty).
    int dataColCount() const;
    int dataRowCount() const;

    const SheetCell& cell(int row, int col) const;
    SheetCell& cellAt(int row, int col); // makes the cell when missing
    QString text(int row, int col) const { return cell(row, col).text; }
    void setText(int row, int col, const QString& text);
    void setPicture(int row, int col, const Picture& picture);
    void clearCell(int row, int col);
    const QMap<QPair<int, int>, SheetCell>& cells() const { return cells_; }

    double colWidth(int col) const { return colWidths_.value(col, kDefaultColWidth); }
    double rowHeight(int row) const { return rowHeights_.value(row, kDefaultRowHeight); }
    void setColWidth(int col, double chars) { colWidths_[col] = chars; }
    void setRowHeight(int row, double points) { rowHeights_[row] = points; }
    double colWidthPoints(int col) const { return colWidth(col) * kPointsPerChar; }
    const QMap<int, double>& colWidths() const { return colWidths_; }
    const QMap<int, double>& rowHeights() const { return rowHeights_; }

    QString defaultFontName() const { return defaultFont_; }
    double defaultFontSize() const { return defaultFontSize_; }
    void setDefaultFont(const QString& name, double size)
    {
        defaultFont_ = name;
        defaultFontSize_ = size;
    }

    // Block mode: while it is on, the block is the sheet's selected cells.
    bool blockMode() const { return blockMode_; }
    void setBlockMode(bool on) { blockMode_ = on; }
    const SheetBlock& block() const { return block_; }
    void setBlock(const SheetBlock& block) { block_ = block; }

    SheetPrintSettings print;

private:
    void grow(int row, int col);

    int maxCols_ = 0;
    int maxRows_ = 0;
    QMap<QPair<int, int>, SheetCell> cells_; // (row, col)
    QMap<int, double> colWidths_;
    QMap<int, double> rowHeights_;
    QString defaultFont_ = QStringLiteral("MS Sans Serif");
    double defaultFontSize_ = 8;
    bool blockMode_ = false;
    SheetBlock block_;
};

} // namespace ortivue
