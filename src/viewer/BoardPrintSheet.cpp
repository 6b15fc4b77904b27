/*
 * Builds the board's print sheet. samplePictureSheet lays out an empty landscape grid with room
 * for twenty pictures. boardPrintSheet reads every cell's file in one batch, gives each picture
 * the recipe and overlay found under its file, and writes the pictures and names into their cells.
 */
#include "viewer/BoardPrintSheet.h"

#include "viewer/BoardPictureLoader.h"

namespace ortivue {

namespace {

// The last picture column: 2 + 4 − 1 = 5.
constexpr int kColumns = BoardPrintGrid::kFirstColumn + BoardPrintGrid::kPerRow - 1;
// Twenty pictures make five picture rows (4, 6, …, 12), each with a name row below it, so the last
// row is 4 + 2 × 5 − 1 = 13.
constexpr int kLastRow = BoardPrintGrid::kFirstRow + 2 * (20 / BoardPrintGrid::kPerRow) - 1;
constexpr double kPictureColumnWidth = 24; // characters
constexpr double kPictureRowHeight = 130;  // points

} // namespace

Sheet samplePictureSheet()
{
    Sheet sheet(kColumns, kLastRow);
    sheet.print.orientation = SheetPrintSettings::Landscape;
    sheet.print.dataCellsOnly = true;
    // Column 1 is kept narrow, to the left of the picture columns.
    sheet.setColWidth(1, 2);
    for (int column = BoardPrintGrid::kFirstColumn; column <= kColumns; ++column)
        sheet.setColWidth(column, kPictureColumnWidth);
    // Only picture rows are made tall; the name rows between them keep their height.
    for (int row = BoardPrintGrid::kFirstRow; row <= kLastRow; row += 2)
        sheet.setRowHeight(row, kPictureRowHeight);

    // setText and cellAt take the row first, so the heading sits in row 2, column 2.
    sheet.setText(2, BoardPrintGrid::kFirstColumn, QStringLiteral("Sample Picture"));
    SheetCell& heading = sheet.cellAt(2, BoardPrintGrid::kFirstColumn);
    heading.bold = true;
    heading.fontSize = 14;
    return sheet;
}

Sheet boardPrintSheet(const QList<BoardPrintCell>& cells, const QHash<QString, ViewRecipe>& recipes,
                      const QHash<QString, PictureOverlay>& overlays)
{
    Sheet sheet = samplePictureSheet();

    QStringList files;
    for (const BoardPrintCell& cell : cells)
        files << cell.file;
    // No view size is passed, so each file is decoded at full size for printing.
    QList<LoadedPicture> pictures = loadBoardPictures(files);
    for (int m = 0; m < pictures.size(); ++m)
    {
        // Results come back in the order of `files`, so index m matches cells[m]. A file with no
        // recipe or overlay gets a default-constructed value.
        pictures[m].picture.setRecipe(recipes.value(files[m]));
        pictures[m].picture.setOverlay(overlays.value(files[m]));
    }
    for (int m = 0; m < cells.size(); ++m) {
        const BoardPrintCell& cell = cells[m];
        // A picture that fails to load leaves its cell empty, but its name is still written below.
        if (pictures[m].error == 0)
            sheet.setPicture(cell.row, cell.column, pictures[m].picture);
        sheet.setText(cell.row + 1, cell.column, cell.name);
        sheet.cellAt(cell.row + 1, cell.column).alignment = Qt::AlignCenter;
    }
    return sheet;
}

} // namespace ortivue
