#pragma once

#include <QImage>
#include <QString>

namespace ortivue::test {

// A JPEG file whose fine detail (one-pixel stripes) only survives at full resolution:
// a picture that went through a reduced view and back is told apart from the original.
// Returns false when it could not be written.
bool writeDetailedJpeg(const QString& path, QSize size);

// Whether `image` still carries the one-pixel stripes of a detailed picture of its size.
bool keepsFullDetail(const QImage& image);

} // namespace ortivue::test
