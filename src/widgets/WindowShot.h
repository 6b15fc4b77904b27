#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace ortivue {

// Calls `then` once the shown window is on screen and painted: at once when it is, else
// after the platform has exposed it (the expose paints it).
void whenExposed(QWidget* window, std::function<void()> then);

// The picture of a shown window as its last paint left it. On the offscreen platform that
// is the window's backing store, read back as it stands; elsewhere (where the screen may
// hold other windows over it) the window is painted once more into a picture.
QImage windowShot(QWidget* window);

// Writes the picture of a window saved with --screenshot: PNG, or an uncompressed BMP when
// the file name ends in ".bmp". A BMP costs the same to write whatever the window shows,
// so a timing run that compares start-ups by the moment their file is written times the
// start-ups, not how well live video compresses. False when the file cannot be written.
bool saveWindowShot(const QImage& shot, const QString& path);

} // namespace ortivue
