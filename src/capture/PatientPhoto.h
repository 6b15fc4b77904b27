#pragma once

#include <QString>

namespace ortivue {

class Picture;
class PictureHistory;

// The patient photo: the picture folder's file chart number ".000", a JPEG at the best
// quality. An existing photo is replaced whole: the new file is written beside it and
// renamed over it, so a failure leaves the old photo as it was. The photo replaced is kept
// as a version first; when it cannot be kept, the old photo stays.
class PatientPhoto {
public:
    static constexpr int kQualityFactor = 2;

    // The photo file of a chart number; empty, with `problem` saying why, when there is no
    // picture folder or the chart number could lead out of it.
    static QString path(const QString& pictureFolder, const QString& chartNo, QString& problem);

    // Writes the photo; empty, or what went wrong as the user reads it.
    static QString write(const Picture& picture, PictureHistory& history, const QString& chartNo);
};

} // namespace ortivue
