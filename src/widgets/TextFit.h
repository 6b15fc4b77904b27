#pragma once

#include <QString>

class QLabel;
class QPoint;
class QTableWidget;
class QWidget;

namespace ortivue {

// Makes the widget's font smaller, half a point at a time and never below 5 points,
// until `text` fits `room` pixels: a caption in a place too narrow for it shows whole.
void shrinkFontToFit(QWidget* widget, const QString& text, int room);

// Places a label on the widget that holds it, at `at`, as wide as its text needs but no
// wider than the holder leaves beside `at` less `margin`; where that is too narrow the
// label's font (set by the caller) is made smaller until the text shows whole.
void fitLabelOnHolder(QLabel* label, QPoint at, int margin);

// Sizes every column to its heading and its values, both whole. Where the first `inSight`
// columns together are wider than the table, the table's font is made smaller, half a point
// at a time and never below 7 points, until they fit; the columns after them may run past
// the right edge and are reached by scrolling sideways.
void fitColumnsWhole(QTableWidget* table, int inSight);

} // namespace ortivue
