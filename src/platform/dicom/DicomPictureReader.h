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

enum class DicomReadResult {
    Read,
    Refused,  // damaged, undecodable or disagreeing with its own header
    TooLarge, // the frame would take more than the memory limit, or memory ran out
};

// Decodes the first frame of a DICOM file into an 8-bit grey or 24-bit colour picture:
// uncompressed, JPEG (baseline, extended, lossless) and RLE pixels; grey pictures through the
// file's first window (centre and width), else its full range. A frame whose rows x columns
// x samples x bits allocated pass `memoryLimit` bytes is refused before anything is
// decoded, and so is one whose pixel data cannot fill the frame its header claims. On
// failure `error` names the file and the reason: a truncated or damaged file, no pixels, a
// transfer syntax that cannot be decoded, colour of more than 8 bits a sample, a frame too
// large, or memory that ran out while decoding.
DicomReadResult readDicomPicture(const QString& path, qint64 memoryLimit, QImage& image, DicomPatient& patient,
                                 QString& error);

} // namespace ortivue
