#pragma once

#include <QString>

class QColor;
class QTableWidget;
class QWidget;

namespace ortivue {

// Most dialogs sit in the middle of the screen when they load.
void centreOnScreen(QWidget* window);
// Pickers and small dialogs stay above every other window and appear without
// taking the keyboard away from the window the user works in.
void makeTopmostWithoutActivation(QWidget* window);
// A dialog or question opened while one of those windows shows would open beneath it and
// wait there unseen: it stays on top too, and belongs to the top-most window it came from
// (the active one, else the one shown) so that window managers keep it above that window.
// Call before showing the dialog; nothing changes while no top-most window shows.
void keepAboveTopmostWindows(QWidget* dialog);

// The text colour, black or white, that reads best on `background`.
QColor readableTextOn(const QColor& background);

// Gives a panel the background picture background/<skinName>.*, with its text in the colour
// that reads on it; leaves its look unchanged when no picture can be read.
void Skin_Load(QWidget* panel, const QString& dataDir, const QString& skinName);

// Empties the texts of the block (col, row)..(col2, row2) (1-based), gives the grid
// `rows` rows and makes (col3, row3) current. `action` is kept for callers that pass
// the clear-text action; every action clears texts here.
void Grid_Clear(QTableWidget* grid, int col, int row, int col2, int row2, int action, int rows, int col3,
                int row3);

} // namespace ortivue
