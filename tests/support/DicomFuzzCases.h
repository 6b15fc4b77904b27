#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace ortivue::test {

// Valid DICOM files of every kind the workstation opens, made with DCMTK (its library and
// its tools dcmcrle and dcmcjpeg): uncompressed 16-bit grey and 8-bit colour, RLE grey and
// colour, JPEG baseline colour and JPEG lossless grey. Written into `folder`; the paths, or
// an empty list and `error`.
QStringList writeDicomFuzzSeeds(const QString& folder, QString& error);

// A damaged copy of a DICOM file: flipped bytes, a cut, a run repeated, or an image header
// field (rows, columns, samples, bits) set to an extreme value.
QByteArray mutateDicom(QByteArray file, QRandomGenerator& random);

// Writes `count` damaged copies of the seeds into `folder` (".dcm" names); their paths.
QStringList writeDicomFuzzCases(const QStringList& seeds, const QString& folder, int count, quint32 seed);

} // namespace ortivue::test
