/*
 * Holds the bookmark paths flat, two per row, and pages through them five rows at a time by moving
 * curRow_.
 */
#include "capture/BookmarkList.h"

namespace ortivue {

void BookmarkList::clear()
{
    entries_.clear();
    curRow_ = 1;
}

void BookmarkList::append(const QString& path)
{
    entries_.append(path);
}

QString BookmarkList::entry(int row, int column) const
{
    if (row < 1 || column < 1 || column > 2)
        return {};
    // Row 3, column 2 is index 2*2+1 = 5; past the end, value() gives an empty string.
    return entries_.value(2 * (row - 1) + column - 1);
}

QStringList BookmarkList::pageFiles() const
{
    QStringList files;
    // A last page can be short: with 7 rows and the page starting at row 6, only rows 6 and 7 are
    // read.
    const int lastRow = qMin(rowCount(), curRow_ + kRowsPerPage - 1);
    for (int row = curRow_; row <= lastRow; ++row)
        for (int column = 1; column <= 2; ++column)
            if (const QString path = entry(row, column); !path.trimmed().isEmpty())
                files << path;
    return files;
}

bool BookmarkList::next()
{
    if (!canGoNext())
        return false;
    curRow_ += kRowsPerPage;
    return true;
}

bool BookmarkList::previous()
{
    if (!canGoPrevious())
        return false;
    curRow_ -= kRowsPerPage;
    return true;
}

} // namespace ortivue
