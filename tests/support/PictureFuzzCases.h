#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace ortivue::test {

// A valid picture file and the suffix its kind is named with.
struct PictureSeed {
    QByteArray bytes;
    QString suffix;
};

// JPEG (colour and grey), BMP (24-bit, 8-bit palette, 1-bit) and PNG (colour, palette,
// grey) files of a textured picture, and any files given in `extraFiles` (such as an RLE BMP).
QList<PictureSeed> pictureFuzzSeeds(const QStringList& extraFiles = {});

// A damaged copy: flipped bytes, a cut, a header field set to an extreme value, a run repeated.
QByteArray mutatePicture(QByteArray file, QRandomGenerator& random);

// Writes `count` damaged copies of the seeds into `folder`, each named with its seed's
// suffix; their paths.
QStringList writePictureFuzzCases(const QList<PictureSeed>& seeds, const QString& folder, int count, quint32 seed);

} // namespace ortivue::test
