#pragma once

#include <QImage>
#include <QString>

namespace ortivue {

// The grey samples of a DICOM X-ray's first frame at their own depth, as a 16-bit grey
// picture (Format_Grayscale16) holding the modality values: unsigned values as they are,
// signed ones moved up by 32768. Only grey pictures of more than 8 stored bits have anything
// to give; for others (and for files that cannot be read) the result is false and `grey16`
// null, with `error` set only when reading failed. The same memory limit as for showing
// the file holds.
bool readDicomGreySamples(const QString& path, qint64 memoryLimit, QImage& grey16, QString& error);

} // namespace ortivue
