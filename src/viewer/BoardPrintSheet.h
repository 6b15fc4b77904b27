#pragma once

#include "platform/sheet/Sheet.h"
#include "viewer/BoardPrintGrid.h"

#include <QHash>

namespace ortivue {

// The empty print sheet the board and the capture window fill: landscape, the heading
// "Sample Picture", and the picture columns and rows the print grid places pictures in.
Sheet samplePictureSheet();

// The board's print: the heading "Sample Picture" over the pictures read from their
// files (so unsaved effects are not printed) in the cells the print grid gives, each with
// its name in the cell below. A file that does not load leaves its cell empty. Each picture
// is printed through its recipe in `recipes` (by file), as the board shows it, with its
// measurements from `overlays` (by file) drawn over it.
Sheet boardPrintSheet(const QList<BoardPrintCell>& cells, const QHash<QString, ViewRecipe>& recipes = {},
                      const QHash<QString, PictureOverlay>& overlays = {});

} // namespace ortivue
