#pragma once

#include "platform/picture/PictureOverlay.h"
#include "platform/picture/ViewRecipe.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace ortivue {

// One picture as the workstation passes it between holders. Copying is cheap: copies
// share one state until one of them is written, so a copy is always independent of its
// source.
//
// A picture loaded from a JPEG file keeps the file's compressed bytes (not the file
// itself: another workstation may change it) and decodes on demand. Holders ask for
// view-sized pixels, which come from a DCT-scaled decode a fraction of the full cost;
// the full pixels are decoded only when something needs them (drawing, effects, saving,
// printing, 1:1 zoom). A list may hand in a stored preview as the first view: it is
// shown while holders are no larger, and never written, sent or printed. Every call is safe from several threads on copies of one picture.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);
    // A JPEG file's bytes whose header said `size`; `checkedView` is a DCT-scaled decode
    // already made from them (it proved the stream whole), or null.
    static Picture fromJpeg(QByteArray bytes, QSize size, bool grey, QImage checkedView);
    // A JPEG file of `size` shown from its stored `preview`: the file's bytes are read when
    // something first needs more than the preview, and must then still have that size.
    // `previewJpeg`, the stored preview's own bytes, where `preview` is a DCT-scaled decode
    // of them: a holder larger than it and no larger than the whole preview is shown a
    // decode of these bytes, not of the file.
    static Picture fromJpegFile(const QString& path, QSize size, bool grey, QImage preview, qint64 memoryLimit,
                                QByteArray previewJpeg = {});

    bool holdsPicture() const;
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // The bits per pixel the picture was loaded with (24 for RGB, 8 for grey levels...).
    int bitsPerPixel() const;
    void setBitsPerPixel(int bits);

    // Same pixel data, not only equal pixels: both hold the one shared state or buffer.
    bool samePictureAs(const Picture& other) const;
    // Changes whenever the picture's content may have changed: caches of views key on it.
    qint64 contentKey() const;

    // The full pixels (Grayscale8 or RGB888), decoded on first use and kept.
    const QImage& image() const;
    // The full pixels without keeping them: for one-off work such as writing a file.
    QImage fullPixels() const;
    // Writable full pixels; detaches from every copy first and drops the compressed bytes.
    QImage& mutableImage();

    // Pixels for showing the picture at `target` size: at least that large where the
    // picture allows, otherwise the full picture. Compressed pictures give a 32-bit
    // DCT-scaled decode that is kept for the next call; pictures held as pixels give
    // their pixels.
    QImage viewImage(QSize target) const;
    // What is held now for showing the picture at `target`, without decoding and without
    // waiting for another thread's decode: `sharp` says whether it is what viewImage()
    // would give; otherwise it is a smaller view or preview (or null) to show meanwhile.
    QImage readyViewImage(QSize target, bool& sharp) const;
    // A view of the whole picture scaled to exactly one holder's device pixels, made ahead
    // on a loading thread (prepareFittedView()) so that the holder's first paint only copies
    // it. `from` is the cacheKey() of the held pixels it was scaled from: it is given back
    // only for those very pixels at that very size, else null.
    void keepFittedView(QImage view, qint64 from) const;
    QImage fittedView(QSize size, qint64 from) const;
    // Whether the full pixels are in memory now (tests and memory checks).
    bool fullPixelsHeld() const;
    bool isCompressed() const;
    // The bytes of the JPEG file the picture was loaded from, while nothing has changed it
    // (drawing and effects turn it into pixels); empty otherwise.
    QByteArray fileBytes() const;

    void clear()
    {
        shared_.reset();
        shown_.reset();
        overlay_.reset();
    }

    // How the picture is to be shown: its filed recipe, carried with every copy. It never
    // changes image(), fullPixels() or anything written from them; holders and prints apply
    // it through shownFullPixels() and the view functions of ViewRecipeApply.
    const ViewRecipe& recipe() const;
    void setRecipe(const ViewRecipe& recipe);
    QSize shownSize() const { return recipe().shownSize(size()); }
    // The full pixels through the recipe (prints and PDFs are made from the full pixels);
    // kept while the picture and its recipe stay the same.
    QImage shownFullPixels() const;
    // The 16-bit grey samples the picture was made from (an X-ray opened from DICOM), or null:
    // a window of the recipe is then taken on them rather than on the 8-bit pixels.
    QImage deepOriginal() const;
    // `keptSha256` names the original file the samples came from where it is kept beside the
    // pictures (filing links the filed picture to it).
    void setDeepOriginal(QImage grey16, QString keptSha256 = {});
    QString deepOriginalSha256() const;
    bool usesDeepOriginal() const;

    // The vector marks (measurements) shown over the picture, carried with every copy and
    // never part of its pixels.
    const PictureOverlay& overlay() const;
    void setOverlay(const PictureOverlay& overlay);

private:
    struct Shared;
    struct Shown;
    void detach();

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Shown> shown_;
    std::shared_ptr<const PictureOverlay> overlay_;
};

} // namespace ortivue
