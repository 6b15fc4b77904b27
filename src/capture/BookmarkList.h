#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

// The bookmark window's list of picture files, two to a row, and the page of it on show:
// five rows, so ten pictures. Entry 2r - 1 is row r's first column, entry 2r its second;
// a blank entry holds no file and takes no picture.
class BookmarkList {
public:
    static constexpr int kRowsPerPage = 5;
    static constexpr int kPicturesPerPage = 2 * kRowsPerPage;

    // An empty list on its first page.
    void clear();
    // Adds a file after the last entry: an odd count starts a new row.
    void append(const QString& path);

    int rowCount() const { return int((entries_.size() + 1) / 2); }
    // The entry of `row` (1-based) and `column` (1 or 2); empty outside the list.
    QString entry(int row, int column) const;
    const QStringList& entries() const { return entries_; }
    // Entries in the list.
    int MaxCount() const { return int(entries_.size()); }
    // First list row of the page on show: 1, 6, 11...
    int CurRow() const { return curRow_; }

    // The files of the page on show, in picture order, blank entries passed over.
    QStringList pageFiles() const;

    bool canGoNext() const { return rowCount() >= curRow_ + kRowsPerPage; }
    bool canGoPrevious() const { return curRow_ > 1; }
    // Turns the page; false (and nothing changes) when there is no such page.
    bool next();
    bool previous();

private:
    QStringList entries_;
    int curRow_ = 1;
};

} // namespace ortivue
