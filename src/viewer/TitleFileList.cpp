/*
 * Lists one folder's files sorted by name and answers the search panel's prefix and chart-number
 * lookups over that sorted list; fill must run first, and it empties the list even when it fails.
 */
#include "viewer/TitleFileList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ortivue {

bool TitleFileList::fill(const QString& folder)
{
    files_.clear();
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists() || !QFileInfo(folder).isReadable())
        return false;
    // Hidden and system files are listed too; the unsorted listing is ordered just below.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names)
        files_.append({name, dir.filePath(name)});
    std::sort(files_.begin(), files_.end(),
              [](const TitleFile& a, const TitleFile& b) { return a.name.compare(b.name) < 0; });
    return true;
}

int TitleFileList::findPrefix(const QString& typed) const
{
    const QString prefix = typed.trimmed().toUpper();
    if (prefix.isEmpty())
        return -1;
    for (int row = 0; row < files_.size(); ++row)
        if (files_[row].name.toUpper().startsWith(prefix))
            return row;
    return -1;
}

QString TitleFileList::chartOf(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    // With no ".", indexOf gives -1 and left(-1) returns the whole text: " ab12.jpg" gives "AB12",
    // "ab12" gives "AB12".
    return upper.left(upper.indexOf(QLatin1Char('.')));
}

QList<int> TitleFileList::chartRun(int row) const
{
    QList<int> run;
    if (row < 0 || row >= files_.size())
        return run;
    const QString chart = chartOf(files_[row].name);
    // The run stops at the first row with another chart number; rows of the same number further
    // down are not included.
    for (int next = row; next < files_.size() && chartOf(files_[next].name) == chart; ++next)
        run.append(next);
    return run;
}

} // namespace ortivue
