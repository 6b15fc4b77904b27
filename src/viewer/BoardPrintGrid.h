#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

// Where the board's pictures go on the print grid: four pictures a row from column 2,
// every other row from row 4, each with its file name in the cell below.
struct BoardPrintCell {
    int column = 0;
    int row = 0;  // the picture; its name is in row + 1
    QString file; // the picture file to print
    QString name; // the name written below it
};

class BoardPrintGrid {
public:
    static constexpr int kFirstColumn = 2;
    static constexpr int kFirstRow = 4;
    static constexpr int kPerRow = 4;

    // The cell of the m-th printed picture, counted from 0.
    static int columnOf(int m) { return kFirstColumn + m % kPerRow; }
    static int rowOf(int m) { return kFirstRow + 2 * (m / kPerRow); }

    // The cells for the given names, in order; each file is `folder`/name.
    static QList<BoardPrintCell> cells(const QString& folder, const QStringList& names);
};

} // namespace ortivue
