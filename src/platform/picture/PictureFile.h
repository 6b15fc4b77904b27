#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PictureSizeCheck.h"

#include <QString>

#include <functional>

namespace ortivue {

// Loads a JPEG, BMP, PNG or DICOM file into `out`. The kind of file is read from its first
// bytes; a name that promises one kind (".jpg", ".bmp", ".png") while holding another
// is refused. Picture names without a picture suffix are taken by their content.
// Grey-level files load as 8-bit grey pictures, everything else as 24-bit colour; the
// file's own bits per pixel are kept in the picture. Only the first image of a file is
// read.
// A picture that would take more than the default memory limit decoded is refused
// before its memory is taken.
// Returns 0, or an error number of DecodeError(). On failure `out` is empty: a damaged
// or truncated file never comes back as a half-decoded picture.
// A JPEG file is kept compressed and proven whole by a DCT-scaled decode of the smallest
// size, which the picture keeps for showing.
int loadPictureFile(const QString& path, Picture& out);
// The same, with the proving decode made at a size that covers `viewSize`, so a holder of
// that size shows the picture without decoding it again. The workstation passes its own
// `memoryLimit` (Workstation::pictureMemoryLimit()).
int loadPictureForView(const QString& path, Picture& out, QSize viewSize,
                       qint64 memoryLimit = kDefaultPictureMemoryLimit);

// The same as loadPictureFile() with the workstation's own limit.
int loadPictureFileWithLimit(const QString& path, Picture& out, qint64 memoryLimit);
// The same, for DICOM files too (recognised by their "DICM" mark); `problem` holds the
// reason a DICOM file failed, naming the file, where the error number alone says too little.
int loadPictureFileWithReason(const QString& path, Picture& out, QString& problem);
int loadPictureForViewWithReason(const QString& path, Picture& out, QSize viewSize, QString& problem,
                                 qint64 memoryLimit = kDefaultPictureMemoryLimit);
// The view size from the picture's own size, asked once the header is read: the file is
// read only once.
using ViewSizeForPicture = std::function<QSize(QSize pictureSize)>;
int loadPictureForViewWithReason(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor,
                                 QString& problem, qint64 memoryLimit = kDefaultPictureMemoryLimit);

// What loading a picture for a list found out about its stored preview.
struct ListLoadNote {
    bool fromPreview = false;   // the picture's first view is its stored preview
    bool previewWanted = false; // it has none that belongs to this file: make one
    PictureFileStamp stamp;     // the status of the file the picture's bytes came from
};

// How a list's holder takes its stored preview: whole, so the holder may grow up to the
// preview's size without reading anything; or decoded by DCT scaling to the smallest size
// that covers it, a fraction of the work, for holders that keep their size (board slots,
// bookmarks, a list's icons). Those keep the preview's bytes, so a larger holder later
// decodes more of them without reading the file.
enum class PreviewDecode { Whole, ToHolder };

// The same, for holders of lists (visits, boards, bookmark pages): a large JPEG picture
// whose holder is no larger than its stored preview gets the preview as its view instead
// of a decode; only the file's header and the preview are read, and the picture reads the
// file when something needs more, so everything written, sent or printed from it is the
// full picture. A picture file damaged behind a valid preview (its size and time of
// writing put back) is found when its full pixels are first decoded.
int loadPictureForList(const QString& path, Picture& out, const ViewSizeForPicture& viewSizeFor, QString& problem,
                       qint64 memoryLimit, ListLoadNote& note, PreviewDecode decode = PreviewDecode::Whole);

// A JPEG, BMP or PNG picture already read into memory (a picture embedded in, or named
// by, a document), through the same strict decoders and memory limit as a file: a
// damaged or truncated picture is refused, never shown half decoded. `name` may promise
// a kind by its suffix, as a file name does; DICOM is read from files only.
int loadPictureBytes(QByteArray bytes, const QString& name, Picture& out,
                     qint64 memoryLimit = kDefaultPictureMemoryLimit);

// Writes the picture as a single-image JFIF file, 24 bits per pixel, with the quality
// factor on the 2 (best, largest) to 255 (strongest compression) scale. The file is
// written under a temporary name in the target's folder, synced to disk and renamed over
// the target, so the old file stays whole until the new one is complete.
// Returns 0, or an error number of DecodeError(); on failure the old file is untouched.
// Always writes the full pixels, whatever size the picture was shown at.
int savePictureJpeg(const Picture& picture, const QString& path, int qualityFactor);

// The same, except that a picture still holding the bytes of the JPEG file it was loaded
// from is written as those bytes: encoding an unchanged picture again would lose detail at
// every filing. Only a picture that was changed is encoded with `qualityFactor`.
int savePictureKeepingBytes(const Picture& picture, const QString& path, int qualityFactor);
// Writes a picture file's bytes as they are, the same safe way.
int savePictureBytes(const QByteArray& bytes, const QString& path);

// The libjpeg quality (1..100) used for a quality factor; out-of-range factors are
// clamped to 2..255 first. Never increases as the factor grows.
int jpegQualityFromFactor(int factor);

} // namespace ortivue
