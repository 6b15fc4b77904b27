/*
 * Lists the regular files of a folder straight from readdir, stat-ing an entry only when its size
 * and time are wanted or its type is not known to be regular. listFolder turns the ordered list
 * into a hash by name. msOfUtcText parses the fixed utcText form back into milliseconds since 1970
 * UTC.
 */
#include "history/FolderListing.h"

#include <QFile>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ortivue {

std::vector<NamedFile> listFolderInOrder(const QString& folder, bool sizeAndTime)
{
    std::vector<NamedFile> files;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return files;
    const int handle = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        // This also drops the "." and ".." entries.
        if (entry->d_name[0] == '.')
            continue;
        ListedFile file;
        // An entry reported as regular is kept unchecked when no size is wanted, its fields
        // staying at -1.
        if (sizeAndTime || entry->d_type != DT_REG) {
            // Links are followed, as a listing of files does.
            struct stat status {};
            // Flag 0 makes fstatat follow links, so a broken link or a link to a folder is
            // skipped, and the path is resolved from the open directory.
            if (::fstatat(handle, entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
                continue;
            if (sizeAndTime) {
                file.size = status.st_size;
                file.writtenMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
            }
        }
        files.push_back({QFile::decodeName(entry->d_name), file});
    }
    ::closedir(directory);
    return files;
}

QHash<QString, ListedFile> listFolder(const QString& folder, bool sizeAndTime)
{
    QHash<QString, ListedFile> files;
    for (NamedFile& file : listFolderInOrder(folder, sizeAndTime))
        files.insert(std::move(file.name), file.file);
    return files;
}

qint64 msOfUtcText(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss.zzzZ
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    // The text must be exactly 24 characters, the length of the shape.
    if (text.size() != qsizetype(sizeof(kShape) - 1))
        return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A 'd' in the shape wants an ASCII digit; every other position must match its character
        // exactly.
        if (kShape[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(kShape[i]))
            return -1;
    }
    const auto number = [&text](int at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i)
            value = value * 10 + (text.at(at + i).unicode() - u'0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year(number(0, 4)), month(unsigned(number(5, 2))), day(unsigned(number(8, 2)))};
    // This rejects dates that do not exist, such as a 30th of February.
    if (!date.ok())
        return -1;
    const qint64 days = sys_days(date).time_since_epoch().count();
    // "1970-01-02T00:00:01.005Z": days 1, ((1*24+0)*60+0)*60000 = 86400000, plus 1*1000 and 5,
    // gives 86401005.
    return ((days * 24 + number(11, 2)) * 60 + number(14, 2)) * 60000 + number(17, 2) * 1000 + number(20, 3);
}

} // namespace ortivue
