#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ortivue {

// The patient a DICOM file names.
struct DicomPatient {
    QString id;
    QString name;
};

// True when the first bytes of a file (at least 132) hold the DICOM file preamble's "DICM".
bool looksLikeDicomFile(const QByteArray& head);

// Decodes the first frame of a DICOM file into an 8-bit grey or 24-bit colour picture:
// uncompressed, JPEG (baseline, extended, lossless) and RLE pixels; grey pictures through the
// file's first window (centre and width), else its full range. False and `error`, which
// names the file, for a truncated or damaged file, no pixels, a transfer syntax that cannot
// be decoded or colour of more than 8 bits a sample.
bool readDicomPicture(const QString& path, QImage& image, DicomPatient& patient, QString& error);

} // namespace ortivue
