#pragma once

#include "platform/picture/Picture.h"

#include <QImage>
#include <QString>

#include <functional>

class QFile;

namespace ortivue {

// Stored previews: a small JPEG of a large JPEG picture, kept in the hidden ".previews"
// folder beside it under the picture's own name, so that lists show a visit or a board
// from a few tens of kilobytes per picture instead of decoding megabytes.
//
// A preview carries, in a comment segment of its own, the size and time of writing of the
// file it was made from, the file's SHA-256 and the picture's dimensions. It is shown only
// while the picture file still has that size and time of writing: a picture replaced by
// any workstation or program is never shown as its old preview. A damaged, truncated or
// foreign preview file is ignored (and made again by whoever loads the picture next).

// What a file's status says about its content: a replaced or rewritten file changes both
// or at least its time of writing (nanoseconds).
struct PictureFileStamp {
    qint64 size = -1;
    qint64 writtenNs = 0;

    bool isValid() const { return size >= 0; }
    bool operator==(const PictureFileStamp&) const = default;
};

PictureFileStamp stampOfFile(const QString& path);
PictureFileStamp stampOfOpenFile(int descriptor);

// The longest side of a preview. Holders up to this size show the preview sharply.
inline constexpr int kPreviewLongSide = 512;

QString previewFolderOf(const QString& picturePath);
QString previewPathOf(const QString& picturePath);
// Pictures small enough to decode about as fast as a preview get none.
bool wantsPreview(QSize pictureSize);
// Whether a preview of `previewSize` shows a holder of `target` pixels sharply.
bool previewCovers(QSize previewSize, QSize target);

// The stored preview of the picture at `picturePath`, whose file now has `stamp` and whose
// header says `pictureSize`, as 32-bit pixels ready for painting; null when there is none
// that belongs to this very file. With a `target`, decoded by DCT scaling to the smallest
// size that still covers it. `storedJpeg`, where given, gets the preview file's bytes, so
// that a larger holder can decode more of the preview later without reading it again.
QImage readPreview(const QString& picturePath, const PictureFileStamp& stamp, QSize pictureSize,
                   QSize target = QSize(), QByteArray* storedJpeg = nullptr);

// What the header of an open JPEG picture file says, and its stored preview where one
// belongs to this very file.
struct StoredPreview {
    PictureFileStamp stamp; // the file's status when its header was read
    QSize pictureSize;      // from the header; empty when it is no JPEG within the limit
    bool grey = false;
    QSize holder;  // the holder the preview was looked for; empty when it was not looked for
    QImage pixels; // null when there is no stored preview that belongs to this file
    // The preview file's own bytes where `pixels` is a decode of part of them (to the holder):
    // a larger holder, up to the whole preview, is then shown a decode of these.
    QByteArray jpeg;
};

// The first step of every list's load of a JPEG picture: the status and header of `file`
// (open, read from its start), and, where the picture wants a preview and its holder
// (`holderFor` the picture's size) is no larger than a preview, the stored preview, whole
// or, `toHolder`, decoded by DCT scaling to the smallest size that covers the holder.
StoredPreview readStoredPreview(QFile& file, const QString& picturePath, qint64 memoryLimit,
                                const std::function<QSize(QSize)>& holderFor, bool toHolder);

enum class PreviewWrite {
    Written,
    Skipped,          // the picture changed meanwhile, or needs no preview
    FolderUnwritable, // the preview folder cannot be made or written
};

// Makes the preview of `picture`, the content of the file at `picturePath` when that file
// had `stamp`, from the pixels the picture already holds (its view or full pixels). The
// preview is written under a temporary name and renamed, so workstations making the same
// preview at once each leave a whole one. Nothing is written when the file no longer has
// `stamp`. `sha256` (lower-case hex) is the file's hash where the caller knows it already
// (filing records it); otherwise the file is read to hash it.
PreviewWrite writePreview(const QString& picturePath, const PictureFileStamp& stamp, const Picture& picture,
                          const QByteArray& sha256 = {});

} // namespace ortivue
