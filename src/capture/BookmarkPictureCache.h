#pragma once

#include "platform/picture/Picture.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

namespace ortivue {

class PreviewMaker;

// The bookmark window's pictures by file, decoded at the size of a bookmark picture. Each
// page asks again: a file whose size and time of writing are those it had when it was read
// is shown from what was decoded; a file written since (a visit filed again under the same
// names, by this workstation or another) is read anew. Files to read are decoded together
// on all cores. A missing or damaged file gives an empty picture until it changes. The
// bookmarks keep their size, so a stored preview is decoded only as large as they show it.
class BookmarkPictureCache {
public:
    // With `fittedSize`, each picture read also gets its view at the size its holder shows it
    // made on the loading threads (the holder's first paint then only copies it).
    BookmarkPictureCache(QSize viewSize, qint64 memoryLimit, std::function<QSize(QSize)> fittedSize = {});
    ~BookmarkPictureCache();

    // Makes the previews that files read here lack.
    PreviewMaker& previews() { return *previews_; }
    // Waits for the previews asked for so far (tests and benchmarks).
    void waitForPreviews() const;

    // The pictures of `paths`, in order, as the files are now.
    QList<Picture> pictures(const QStringList& paths) { return pictures(paths, {}, {}); }
    // The same, the files still to read being read on the other cores while `whileReading`
    // runs here; each picture is handed to `arrived` with its index as soon as it is in, and
    // with whether the next one is at hand already.
    using Arrived = std::function<void(int index, const Picture& picture, bool nextAtHand)>;
    QList<Picture> pictures(const QStringList& paths, const std::function<void()>& whileReading,
                            const Arrived& arrived);
    void clear() { entries_.clear(); }
    // How many files were read so far.
    int filesRead() const { return filesRead_; }

private:
    // What tells one writing of a file from the next without reading it.
    struct Stamp {
        qint64 size = -1;
        qint64 writtenMs = -1; // -1: missing
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        Picture picture;
    };
    static Stamp stampOf(const QString& path);

    QSize viewSize_;
    qint64 memoryLimit_;
    std::function<QSize(QSize)> fittedSize_;
    std::unique_ptr<PreviewMaker> previews_;
    QHash<QString, Entry> entries_;
    int filesRead_ = 0;
};

} // namespace ortivue
