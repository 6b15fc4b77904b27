/*
 * Turns a list of names into print cells, one per name and in the same order.
 */
#include "viewer/BoardPrintGrid.h"

#include "records/PictureFileName.h"

namespace ortivue {

QList<BoardPrintCell> BoardPrintGrid::cells(const QString& folder, const QStringList& names)
{
    QList<BoardPrintCell> cells;
    for (int m = 0; m < names.size(); ++m) {
        const QString name = names[m].trimmed();
        // For example, m = 5 gives column 2 + 5 % 4 = 3 and row 4 + 2 × (5 / 4) = 6.
        cells.append({columnOf(m), rowOf(m), pictureFilePath(folder, name), name});
    }
    return cells;
}

} // namespace ortivue
