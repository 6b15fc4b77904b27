#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

#include <QElapsedTimer>

namespace ortivue::bench {

// A photograph-like picture: shading, fine texture and sensor-like noise, different for each
// `variant`. Flat pictures decode several times faster than photographs, so list timings on
// them would flatter the program.
QImage photoLikeFrame(int variant, QSize size = QSize(4000, 3000));

// Writes photo-like pictures to `paths` as the camera files them (4:2:0, libjpeg quality 90,
// about 3 MB at 4000 x 3000); returns false when one could not be written.
bool writePhotoLikeFiles(const QStringList& paths, QSize size = QSize(4000, 3000));

// Previews of `paths`: removed (no list has seen the pictures yet), or made as a list of
// holders of `holder` would make them, waiting until they are written.
void removePreviews(const QStringList& paths);
void makePreviews(const QStringList& paths, QSize holder = QSize(200, 150));

// Yardsticks on the same cores as the program: the previews alone read and decoded, and the
// pictures read and decoded by DCT scaling to `holder` (the floor without previews).
void decodePreviews(const QStringList& paths);
void decodeScaledTo(const QStringList& paths, QSize holder, QSize full = QSize(4000, 3000));

// Wall-clock milliseconds that `work` took.
template <typename Work> double wallMs(Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace ortivue::bench
