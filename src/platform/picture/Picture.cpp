#include "platform/picture/Picture.h"

#include "platform/picture/ViewRecipeApply.h"

#include "platform/picture/JpegCodec.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace ortivue {

namespace {
// Compressed pictures never change (writing turns them into pixels), so one number per
// loaded file tells them apart, as Qt's serial numbers do for images.
qint64 nextCompressedKey()
{
    static std::atomic<qint64> last{0};
    return -(++last);
}

// A JPEG file's bytes read when first needed, checked against the size its header gave.
QByteArray readJpegFile(const QString& path, QSize size, qint64 memoryLimit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 2 * memoryLimit)
        return {};
    QByteArray bytes = file.readAll();
    QSize found;
    bool grey = false;
    if (bytes.size() != file.size() || readJpegHeader(bytes, memoryLimit, found, grey) != 0 || found != size)
        return {};
    return bytes;
}

} // namespace

struct Picture::Shared {
    // The file's bytes; empty for pictures held as pixels. A list's picture fills them in
    // once, under the mutex.
    mutable QByteArray jpeg;
    // A list's picture shown from its stored preview: the file whose bytes `jpeg` gets when
    // they are first needed (a large view, drawing, saving, printing).
    QString source;
    // Its stored preview's bytes, where the view is a DCT-scaled decode of them; set once.
    QByteArray preview;
    qint64 sourceLimit = 0;
    qint64 compressedKey = 0;
    QSize size;
    bool grey = false;
    int bitsPerPixel = 0;

    // Guards the two images below, only while they are read or set: decodes run outside
    // it, so a paint never waits for another thread's decode of the same picture.
    mutable QMutex mutex;
    mutable QImage full;
    mutable QImage view; // the largest view-sized decode (or stored preview) so far
    mutable QImage fitted; // see keepFittedView()
    mutable qint64 fittedFrom = 0;

    Shared() = default;
    Shared(const Shared& other)
    {
        QMutexLocker lock(&other.mutex);
        jpeg = other.jpeg;
        source = other.source;
        preview = other.preview;
        sourceLimit = other.sourceLimit;
        compressedKey = other.compressedKey;
        size = other.size;
        grey = other.grey;
        bitsPerPixel = other.bitsPerPixel;
        full = other.full;
        view = other.view;
        fitted = other.fitted;
        fittedFrom = other.fittedFrom;
    }
    Shared& operator=(const Shared&) = delete;

    // Held as compressed bytes, read or still to be read, rather than as pixels.
    // `source` never changes while shared, so a list's picture is told without the mutex.
    bool compressed() const { return !source.isEmpty() || !jpeg.isEmpty(); }

    // The compressed bytes, read from the source file the first time, outside the mutex.
    QByteArray bytes() const
    {
        QString path;
        {
            QMutexLocker lock(&mutex);
            if (!jpeg.isEmpty() || source.isEmpty())
                return jpeg;
            path = source;
        }
        QByteArray read = readJpegFile(path, size, sourceLimit);
        QMutexLocker lock(&mutex);
        if (jpeg.isEmpty())
            jpeg = std::move(read);
        return jpeg;
    }

    // With the mutex not held, by the one owner of this state.
    void decodeFull() const
    {
        if (full.isNull() && compressed())
            decodeJpeg(bytes(), full);
    }

    // The full pixels, decoded without holding the mutex; two threads asking at once may
    // both decode, and the first one's pixels are kept.
    QImage sharedFull() const
    {
        {
            QMutexLocker lock(&mutex);
            if (!full.isNull() || !compressed())
                return full;
        }
        QImage decoded;
        decodeJpeg(bytes(), decoded);
        QMutexLocker lock(&mutex);
        if (full.isNull())
            full = std::move(decoded);
        return full;
    }
};

namespace {
bool viewCovers(const QImage& view, QSize target)
{
    return !view.isNull() && view.width() >= target.width() && view.height() >= target.height();
}
} // namespace

Picture::Picture(QImage image)
{
    if (image.isNull())
        return;
    shared_ = std::make_shared<Shared>();
    shared_->size = image.size();
    shared_->full = std::move(image);
}

Picture Picture::fromJpeg(QByteArray bytes, QSize size, bool grey, QImage checkedView)
{
    Picture picture;
    if (bytes.isEmpty() || size.isEmpty())
        return picture;
    picture.shared_ = std::make_shared<Shared>();
    Shared& shared = *picture.shared_;
    shared.jpeg = std::move(bytes);
    shared.compressedKey = nextCompressedKey();
    shared.size = size;
    shared.grey = grey;
    shared.bitsPerPixel = grey ? 8 : 24;
    shared.view = std::move(checkedView);
    return picture;
}

Picture Picture::fromJpegFile(const QString& path, QSize size, bool grey, QImage preview, qint64 memoryLimit,
                              QByteArray previewJpeg)
{
    Picture picture;
    if (path.isEmpty() || size.isEmpty() || preview.isNull())
        return picture;
    picture.shared_ = std::make_shared<Shared>();
    Shared& shared = *picture.shared_;
    shared.source = path;
    shared.sourceLimit = memoryLimit;
    shared.compressedKey = nextCompressedKey();
    shared.size = size;
    shared.grey = grey;
    shared.bitsPerPixel = grey ? 8 : 24;
    shared.view = std::move(preview);
    shared.preview = std::move(previewJpeg);
    return picture;
}

// The recipe and deep original beside the pixels; shared by copies, replaced (never changed)
// when a copy gets another recipe, so the cached rendering is the only mutable part.
struct Picture::Shown {
    ViewRecipe recipe;
    QImage deep;
    QString deepSha;
    qint64 deepKey = 0; // the pixels the deep samples belong to; drawing or effects end that
    mutable QMutex mutex;
    mutable QImage full;
    mutable qint64 fullKey = 0;
};

const ViewRecipe& Picture::recipe() const
{
    static const ViewRecipe identity;
    return shown_ ? shown_->recipe : identity;
}

void Picture::setRecipe(const ViewRecipe& recipe)
{
    if (recipe == this->recipe())
        return;
    auto shown = std::make_shared<Shown>();
    shown->recipe = recipe;
    if (shown_) {
        shown->deep = shown_->deep;
        shown->deepSha = shown_->deepSha;
        shown->deepKey = shown_->deepKey;
    }
    shown_ = (recipe.isIdentity() && shown->deep.isNull()) ? nullptr : std::move(shown);
}

QImage Picture::deepOriginal() const
{
    return shown_ ? shown_->deep : QImage();
}

bool Picture::usesDeepOriginal() const
{
    // Only while the pixels are the ones the samples were decoded with: a drawing or an effect
    // is shown from the pixels that carry it.
    return shown_ && !shown_->deep.isNull() && shown_->deepKey == contentKey() && shown_->deep.size() == size();
}

QString Picture::deepOriginalSha256() const
{
    return usesDeepOriginal() ? shown_->deepSha : QString();
}

void Picture::setDeepOriginal(QImage grey16, QString keptSha256)
{
    auto shown = std::make_shared<Shown>();
    shown->recipe = recipe();
    shown->deep = std::move(grey16);
    shown->deepSha = std::move(keptSha256);
    shown->deepKey = contentKey();
    shown_ = std::move(shown);
}

const PictureOverlay& Picture::overlay() const
{
    static const PictureOverlay none;
    return overlay_ ? *overlay_ : none;
}

void Picture::setOverlay(const PictureOverlay& overlay)
{
    overlay_ = overlay == PictureOverlay{} ? nullptr : std::make_shared<const PictureOverlay>(overlay);
}

QImage Picture::shownFullPixels() const
{
    if (!shown_ || !holdsPicture() || (shown_->recipe.isIdentity()))
        return image();
    const Shown& shown = *shown_;
    const qint64 key = contentKey();
    {
        QMutexLocker lock(&shown.mutex);
        if (shown.fullKey == key && !shown.full.isNull())
            return shown.full;
    }
    QImage rendered = usesDeepOriginal() && shown.recipe.hasWindow() ? applyRecipeToGrey16(shown.deep, shown.recipe)
                                                                     : applyRecipe(image(), shown.recipe);
    QMutexLocker lock(&shown.mutex);
    shown.full = rendered;
    shown.fullKey = key;
    return rendered;
}

bool Picture::holdsPicture() const
{
    return shared_ && (shared_->compressed() || !shared_->full.isNull());
}

QSize Picture::size() const
{
    if (!shared_)
        return {};
    if (!shared_->compressed())
        return shared_->full.size(); // pixels may have been replaced through mutableImage()
    return shared_->size;
}

int Picture::bitsPerPixel() const
{
    if (!shared_)
        return 0;
    if (shared_->bitsPerPixel)
        return shared_->bitsPerPixel;
    return shared_->full.depth();
}

void Picture::setBitsPerPixel(int bits)
{
    if (!shared_)
        return;
    detach();
    shared_->bitsPerPixel = bits;
}

bool Picture::samePictureAs(const Picture& other) const
{
    if (!holdsPicture() || !other.holdsPicture())
        return false;
    if (shared_ == other.shared_)
        return true;
    // Two pictures made from one image hold the one buffer too.
    return !shared_->compressed() && !other.shared_->compressed()
           && shared_->full.cacheKey() == other.shared_->full.cacheKey();
}

qint64 Picture::contentKey() const
{
    if (!holdsPicture())
        return 0;
    return shared_->compressed() ? shared_->compressedKey : shared_->full.cacheKey();
}

const QImage& Picture::image() const
{
    static const QImage none;
    if (!shared_)
        return none;
    shared_->sharedFull();
    // Set once and never replaced while the state is shared.
    return shared_->full;
}

QImage Picture::fullPixels() const
{
    if (!shared_)
        return {};
    {
        QMutexLocker lock(&shared_->mutex);
        if (!shared_->full.isNull() || !shared_->compressed())
            return shared_->full;
    }
    QImage decoded;
    decodeJpeg(shared_->bytes(), decoded);
    return decoded;
}

void Picture::detach()
{
    if (shared_ && shared_.use_count() > 1)
        shared_ = std::make_shared<Shared>(*shared_);
}

QImage& Picture::mutableImage()
{
    if (!shared_)
        shared_ = std::make_shared<Shared>();
    detach();
    Shared& shared = *shared_;
    shared.decodeFull();
    // From now on the pixels are the picture.
    shared.jpeg.clear();
    shared.source.clear();
    shared.preview.clear();
    shared.view = QImage();
    shared.fitted = QImage();
    shared.fittedFrom = 0;
    return shared.full;
}

QImage Picture::viewImage(QSize target) const
{
    if (!shared_)
        return {};
    Shared& shared = *shared_;
    int eighths = 8;
    {
        QMutexLocker lock(&shared.mutex);
        if (!shared.compressed())
            return shared.full;
        eighths = jpegEighthsFor(shared.size, target);
        if (eighths < 8 && viewCovers(shared.view, target))
            return shared.view;
    }
    // More of the stored preview, where the whole of it covers the holder: a small decode
    // of bytes already held rather than a read and decode of the file.
    if (eighths < 8 && !shared.preview.isEmpty()) {
        QSize previewSize;
        bool grey = false;
        QImage decoded;
        if (readJpegHeader(shared.preview, shared.sourceLimit, previewSize, grey) == 0
            && previewSize.width() >= target.width() && previewSize.height() >= target.height()
            && decodeJpeg(shared.preview, decoded, jpegEighthsFor(previewSize, target), true) == 0) {
            QMutexLocker lock(&shared.mutex);
            if (!viewCovers(shared.view, target))
                shared.view = std::move(decoded);
            return shared.view;
        }
    }
    const QByteArray bytes = shared.bytes();
    // As large as the picture itself: the full pixels, kept while they are shown.
    if (eighths == 8)
        return shared.sharedFull();
    QImage decoded;
    const bool ok = decodeJpeg(bytes, decoded, eighths, true) == 0;
    QMutexLocker lock(&shared.mutex);
    if (ok && !viewCovers(shared.view, target))
        shared.view = std::move(decoded);
    return shared.view;
}

QImage Picture::readyViewImage(QSize target, bool& sharp) const
{
    sharp = false;
    if (!shared_)
        return {};
    QMutexLocker lock(&shared_->mutex);
    const Shared& shared = *shared_;
    if (!shared.compressed() || !shared.full.isNull()) {
        sharp = true;
        return shared.full;
    }
    sharp = jpegEighthsFor(shared.size, target) < 8 && viewCovers(shared.view, target);
    return shared.view;
}

void Picture::keepFittedView(QImage view, qint64 from) const
{
    if (!shared_ || view.isNull() || from == 0)
        return;
    QMutexLocker lock(&shared_->mutex);
    shared_->fitted = std::move(view);
    shared_->fittedFrom = from;
}

QImage Picture::fittedView(QSize size, qint64 from) const
{
    if (!shared_ || from == 0)
        return {};
    QMutexLocker lock(&shared_->mutex);
    if (shared_->fittedFrom != from || shared_->fitted.size() != size)
        return {};
    return shared_->fitted;
}

bool Picture::fullPixelsHeld() const
{
    if (!shared_)
        return false;
    QMutexLocker lock(&shared_->mutex);
    return !shared_->full.isNull();
}

bool Picture::isCompressed() const
{
    return shared_ && shared_->compressed();
}

QByteArray Picture::fileBytes() const
{
    return shared_ ? shared_->bytes() : QByteArray();
}

} // namespace ortivue
