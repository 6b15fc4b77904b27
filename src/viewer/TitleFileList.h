#pragma once

#include <QList>
#include <QString>

namespace ortivue {

// One file of the title folder as the board's search panel lists it.
struct TitleFile {
    QString name; // the file name
    QString path; // the folder and the name
};

// The files of the title folder, sorted by name, with the searches of the board's search
// panel. A file's chart number is the part of its name before the first ".".
class TitleFileList {
public:
    // Lists every file of `folder`. A missing or unreadable folder leaves the list empty
    // and answers false.
    bool fill(const QString& folder);

    int count() const { return int(files_.size()); }
    const TitleFile& at(int row) const { return files_.at(row); }
    const QList<TitleFile>& files() const { return files_; }

    // The first row whose name begins with `typed` (without surrounding blanks, in capital
    // letters); -1 when none does or nothing was typed.
    int findPrefix(const QString& typed) const;

    // The chart number of a file name, in capital letters, without surrounding blanks.
    static QString chartOf(const QString& name);
    // `row` and the rows after it whose names carry the same chart number, up to the first
    // row of another chart number.
    QList<int> chartRun(int row) const;

private:
    QList<TitleFile> files_;
};

} // namespace ortivue
