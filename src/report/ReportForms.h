#pragma once

#include "platform/sheet/Sheet.h"

#include <QList>
#include <QPair>

namespace ortivue {

// Where the report puts its contents on one of its four forms; form k holds k + 1
// pictures. Cells are (row, column) from 1.
struct ReportFormCells {
    using Cell = QPair<int, int>;

    Cell title;
    Cell patient;
    QList<Cell> pictures; // the caption is the cell below each picture
    Cell reportHeading;
    Cell reportBy;
    int memoFirstRow = 0;
    int memoCol = 0;
    Cell footer;
    // Form 0 writes memo lines as they are; the others indent them.
    QString memoIndent;
};

inline constexpr int kReportFormCount = 4;
inline constexpr int kReportMemoRows = 23;

// The cells of form `form` (0..3).
const ReportFormCells& reportFormCells(int form);

// The empty form `form` (0..3) with its sizes, shading, fonts and template texts.
Sheet reportFormTemplate(int form);

} // namespace ortivue
