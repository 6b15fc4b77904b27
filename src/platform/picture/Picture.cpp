#include "platform/picture/Picture.h"

#include "platform/picture/JpegCodec.h"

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
} // namespace

struct Picture::Shared {
    QByteArray jpeg; // the file's bytes; empty for pictures held as pixels
    qint64 compressedKey = 0;
    QSize size;
    bool grey = false;
    int bitsPerPixel = 0;

    mutable QMutex mutex; // guards the two decodes below
    mutable QImage full;
    mutable QImage view; // the largest DCT-scaled decode asked for so far
    mutable int viewEighths = 0;

    Shared() = default;
    Shared(const Shared& other)
    {
        QMutexLocker lock(&other.mutex);
        jpeg = other.jpeg;
        compressedKey = other.compressedKey;
        size = other.size;
        grey = other.grey;
        bitsPerPixel = other.bitsPerPixel;
        full = other.full;
        view = other.view;
        viewEighths = other.viewEighths;
    }
    Shared& operator=(const Shared&) = delete;

    // With the mutex held.
    void decodeFull() const
    {
        if (full.isNull() && !jpeg.isEmpty())
            decodeJpeg(jpeg, full);
    }
};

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
    if (!checkedView.isNull()) {
        shared.viewEighths = checkedView.size() == size ? 8 : jpegEighthsFor(size, checkedView.size());
        shared.view = std::move(checkedView);
    }
    return picture;
}

bool Picture::holdsPicture() const
{
    return shared_ && (!shared_->jpeg.isEmpty() || !shared_->full.isNull());
}

QSize Picture::size() const
{
    if (!shared_)
        return {};
    if (shared_->jpeg.isEmpty())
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
    return shared_->jpeg.isEmpty() && other.shared_->jpeg.isEmpty()
           && shared_->full.cacheKey() == other.shared_->full.cacheKey();
}

qint64 Picture::contentKey() const
{
    if (!holdsPicture())
        return 0;
    return shared_->jpeg.isEmpty() ? shared_->full.cacheKey() : shared_->compressedKey;
}

const QImage& Picture::image() const
{
    static const QImage none;
    if (!shared_)
        return none;
    QMutexLocker lock(&shared_->mutex);
    shared_->decodeFull();
    return shared_->full;
}

QImage Picture::fullPixels() const
{
    if (!shared_)
        return {};
    QMutexLocker lock(&shared_->mutex);
    if (!shared_->full.isNull() || shared_->jpeg.isEmpty())
        return shared_->full;
    QImage decoded;
    decodeJpeg(shared_->jpeg, decoded);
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
    shared.view = QImage();
    shared.viewEighths = 0;
    return shared.full;
}

QImage Picture::viewImage(QSize target) const
{
    if (!shared_)
        return {};
    QMutexLocker lock(&shared_->mutex);
    Shared& shared = *shared_;
    if (shared.jpeg.isEmpty())
        return shared.full;
    const int eighths = jpegEighthsFor(shared.size, target);
    if (eighths == 8) {
        // As large as the picture itself: the full pixels, kept while they are shown.
        shared.decodeFull();
        return shared.full;
    }
    if (shared.viewEighths < eighths) {
        QImage decoded;
        if (decodeJpeg(shared.jpeg, decoded, eighths, true) == 0) {
            shared.view = std::move(decoded);
            shared.viewEighths = eighths;
        }
    }
    return shared.view;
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
    return shared_ && !shared_->jpeg.isEmpty();
}

QByteArray Picture::fileBytes() const
{
    return shared_ ? shared_->jpeg : QByteArray();
}

} // namespace ortivue
