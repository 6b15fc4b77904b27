#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DcmItem;

namespace ortivue {

// A coded concept as DICOM carries it in a code sequence item.
struct DicomCode {
    QString value;
    QString scheme;
    QString meaning;
    bool isEmpty() const { return value.isEmpty(); }
};

// The teeth of DICOM's dental context groups for the primary anatomic structure of intra-oral
// pictures: permanent teeth (CID 4018) and deciduous teeth (CID 4019), by FDI number. Codes
// are SNOMED CT ("SCT"); the deciduous group's older SNOMED RT ("SRT") codes are still read.
namespace DicomToothCodes {

// The code of FDI tooth `fdi`; empty for a number that is no tooth.
DicomCode codeOf(int fdi);
// The FDI number of a code; 0 when the code is no tooth of these groups.
int toothOf(const QString& scheme, const QString& value);

// Writes the Primary Anatomic Structure Sequence with one item per tooth; no teeth, no sequence.
void putTeeth(DcmItem& dataset, const QList<int>& teeth);
// Reads the teeth of the Primary Anatomic Structure Sequence, sorted and once each. Items
// whose code is no tooth of these groups are left out and listed in `unknown` as
// "scheme:value meaning".
QList<int> teethOf(DcmItem& dataset, QStringList& unknown);
// The same for a DICOM file; false when the file cannot be read.
bool readTeethOfFile(const QString& path, QList<int>& teeth, QStringList& unknown);

} // namespace DicomToothCodes

} // namespace ortivue
