#pragma once

#include <QString>

class QTableWidget;
class QWidget;

namespace ortivue {

// Makes the widget's font smaller, half a point at a time and never below 5 points,
// until `text` fits `room` pixels: a caption in a place too narrow for it shows whole.
void shrinkFontToFit(QWidget* widget, const QString& text, int room);

// Fits the table's columns to their contents and, where together they are wider than the
// table, narrows them in proportion, in their order, so that no column hides behind a
// sideways scroll.
void fitColumnsToWidth(QTableWidget* table);

} // namespace ortivue
