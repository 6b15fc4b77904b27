/*
 * Generates photograph-like test pictures, writes them as JPEG files, makes or removes their
 * previews, and times bare decoding as yardsticks. photoLikeFrame builds each pixel from smooth
 * waves, a fine texture and pseudo-random grain seeded by the variant. So the same variant always
 * gives the same picture, and different variants differ. writePhotoLikeFiles uses each file's
 * position in the list as its variant. decodePreviews and decodeScaledTo share onAllCores, which
 * decodes every file on a pool sized to the machine's cores and waits for all of them.
 */
#include "PhotoLikeFiles.h"

#include "platform/picture/JpegCodec.h"
#include "platform/picture/Picture.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace ortivue::bench {

namespace {
// The camera's filing quality: libjpeg quality 90 with 4:2:0 chroma.
constexpr int kCameraQualityFactor = 13;
} // namespace

QImage photoLikeFrame(int variant, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    quint32 noise = 12345u + quint32(variant) * 7919u;
    const double phase = variant * 0.7;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top 4 bits of the generator give 0..15, so grain runs from -8 to 7.
            const int grain = int(noise >> 28) - 8;
            const int texture = int(12 * std::sin(x / 7.0 + phase) * std::cos(y / 9.0));
            row[3 * x] = uchar(std::clamp(int(128 + 90 * std::sin(x / 300.0 + phase)) + grain + texture, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(int(110 + 80 * std::cos(y / 250.0 - phase)) + grain, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(int(100 + 60 * std::sin((x + y) / 500.0)) + grain - texture, 0, 255));
        }
    }
    return image;
}

bool writePhotoLikeFiles(const QStringList& paths, QSize size)
{
    bool written = true;
    for (int k = 0; k < paths.size(); ++k)
        written = savePictureJpeg(Picture(photoLikeFrame(k, size)), paths[k], kCameraQualityFactor) == 0 && written;
    return written;
}

void removePreviews(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(previewPathOf(path));
}

void makePreviews(const QStringList& paths, QSize holder)
{
    for (const QString& path : paths)
        loadForHolder(path, holder);
    // Waiting on the global pool is what the header's promise rests on: previews are on disk when
    // this returns.
    QThreadPool::globalInstance()->waitForDone();
}

namespace {
template <typename Decode> void onAllCores(const QStringList& paths, Decode decode)
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    for (const QString& path : paths)
        pool.start([path, decode] {
            QImage image;
            decode(path, image);
            // Keeps the decoded pixels from being optimized away.
            benchmark::DoNotOptimize(image.constBits());
        });
    pool.waitForDone();
}
} // namespace

void decodePreviews(const QStringList& paths)
{
    onAllCores(paths, [](const QString& path, QImage& image) {
        QFile file(previewPathOf(path));
        // A file that cannot be opened is skipped silently, so it adds no decoding time.
        if (file.open(QIODevice::ReadOnly))
            decodeJpeg(file.readAll(), image, 8, true);
    });
}

void decodeScaledTo(const QStringList& paths, QSize holder, QSize full)
{
    // One scale for all files, worked out from the `full` size given rather than from each file's
    // own size.
    const int eighths = jpegEighthsFor(full, holder);
    onAllCores(paths, [eighths](const QString& path, QImage& image) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            decodeJpeg(file.readAll(), image, eighths, true);
    });
}

} // namespace ortivue::bench
