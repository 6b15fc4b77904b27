#pragma once

#include <QImage>
#include <QString>

namespace ortivue {

// Writes the picture of a window saved with --screenshot: PNG, or an uncompressed BMP when
// the file name ends in ".bmp". A BMP costs the same to write whatever the window shows,
// so a timing run that compares start-ups by the moment their file is written times the
// start-ups, not how well live video compresses. False when the file cannot be written.
bool saveWindowShot(const QImage& shot, const QString& path);

} // namespace ortivue
