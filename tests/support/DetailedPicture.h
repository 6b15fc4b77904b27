#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace ortivue::test {

// A JPEG file whose fine detail (one-pixel stripes) only survives at full resolution:
// a picture that went through a reduced view and back is told apart from the original.
// Returns false when it could not be written.
bool writeDetailedJpeg(const QString& path, QSize size);

// Whether `image` still carries the one-pixel stripes of a detailed picture of its size.
bool keepsFullDetail(const QImage& image);

// A photo-like JPEG file: one main colour under noise, so pictures, their previews and
// their decodes are told apart by colour. Returns false when it could not be written.
bool writeNoisyJpeg(const QString& path, QColor colour, QSize size);

// The mean colour of the middle of `image`: noise averages out, the main colour stays.
QColor meanColour(const QImage& image);

// Whether two colours differ by no more than JPEG compression and scaling make them.
bool nearColour(QColor a, QColor b);

} // namespace ortivue::test
