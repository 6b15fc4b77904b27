/*
 * Maps FDI tooth numbers to and from the SNOMED codes of the dental anatomic-structure groups, and
 * writes or reads them as a dataset's Primary Anatomic Structure Sequence. One table, kTeeth,
 * serves every lookup. codeOf searches it by number and toothOf by scheme and code. putTeeth
 * writes codeOf's results, teethOf reads each item back through toothOf, and readTeethOfFile loads
 * a file only up to its pixels before handing the dataset to teethOf.
 */
#include "platform/dicom/DicomToothCodes.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <QFile>

#include <algorithm>

namespace ortivue::DicomToothCodes {

namespace {

// One tooth: its FDI number, its SNOMED CT code, an optional older code, and the meaning written
// with the SCT code.
struct ToothRow {
    int fdi;
    const char* sct;
    const char* srt; // older code of the same concept, read only
    const char* meaning;
};

// CID 4018, Primary Anatomic Structure for Intra-oral Radiography (Permanent Dentition -
// Designation of Teeth), and CID 4019 (Deciduous Dentition), as their code meanings stand.
constexpr ToothRow kTeeth[] = {
    {18, "68085002", nullptr, "Permanent maxillary right third molar tooth"},
    {17, "863902006", nullptr, "Permanent maxillary right second molar tooth"},
    {16, "865995000", nullptr, "Permanent maxillary right first molar tooth"},
    {15, "36492000", nullptr, "Permanent maxillary right second premolar tooth"},
    {14, "57826002", nullptr, "Permanent maxillary right first premolar tooth"},
    {13, "860767006", nullptr, "Permanent maxillary right canine tooth"},
    {12, "424877001", nullptr, "Permanent maxillary right lateral incisor tooth"},
    {11, "422653006", nullptr, "Permanent maxillary right central incisor tooth"},
    {21, "424399000", nullptr, "Permanent maxillary left central incisor tooth"},
    {22, "423185002", nullptr, "Permanent maxillary left lateral incisor tooth"},
    {23, "860780009", nullptr, "Permanent maxillary left canine tooth"},
    {24, "61897005", nullptr, "Permanent maxillary left first premolar tooth"},
    {25, "23226009", nullptr, "Permanent maxillary left second premolar tooth"},
    {26, "865988009", nullptr, "Permanent maxillary left first molar tooth"},
    {27, "863901004", nullptr, "Permanent maxillary left second molar tooth"},
    {28, "87704003", nullptr, "Permanent maxillary left third molar tooth"},
    {38, "74344005", nullptr, "Mandibular left third molar tooth"},
    {37, "863898000", nullptr, "Mandibular left second molar tooth"},
    {36, "866006002", nullptr, "Mandibular left first molar tooth"},
    {35, "24573005", nullptr, "Mandibular left second premolar tooth"},
    {34, "2400006", nullptr, "Mandibular left first premolar tooth"},
    {33, "860782001", nullptr, "Mandibular left canine tooth"},
    {32, "423331005", nullptr, "Mandibular left lateral tooth"},
    {31, "425106001", nullptr, "Mandibular left central incisor tooth"},
    {41, "424575004", nullptr, "Mandibular right central incisor tooth"},
    {42, "423937004", nullptr, "Mandibular right lateral incisor tooth"},
    {43, "860785004", nullptr, "Mandibular right canine tooth"},
    {44, "80140008", nullptr, "Mandibular right first premolar tooth"},
    {45, "8873007", nullptr, "Mandibular right second premolar tooth"},
    {46, "866005003", nullptr, "Mandibular right first molar tooth"},
    {47, "863899008", nullptr, "Mandibular right second molar tooth"},
    {48, "38994002", nullptr, "Mandibular right third molar tooth"},
    {51, "88824007", "T-54610", "Deciduous maxillary right central incisor tooth"},
    {52, "65624003", "T-54620", "Deciduous maxillary right lateral incisor tooth"},
    {53, "30618001", "T-54630", "Deciduous maxillary right canine tooth"},
    {54, "17505006", "T-54640", "Deciduous maxillary right first molar tooth"},
    {55, "27855007", "T-54650", "Deciduous maxillary right second molar tooth"},
    {61, "51678005", "T-54660", "Deciduous maxillary left central incisor tooth"},
    {62, "43622005", "T-54670", "Deciduous maxillary left lateral incisor tooth"},
    {63, "73937000", "T-54680", "Deciduous maxillary left canine tooth"},
    {64, "45234009", "T-54690", "Deciduous maxillary left first molar tooth"},
    {65, "51943008", "T-54700", "Deciduous maxillary left second molar tooth"},
    {71, "89552004", "T-54760", "Deciduous mandibular left central incisor tooth"},
    {72, "14770005", "T-54770", "Deciduous mandibular left lateral incisor tooth"},
    {73, "43281008", "T-54780", "Deciduous mandibular left canine tooth"},
    {74, "38896004", "T-54790", "Deciduous mandibular left first molar tooth"},
    {75, "49330006", "T-54800", "Deciduous mandibular left second molar tooth"},
    {81, "67834006", "T-54710", "Deciduous mandibular right central incisor tooth"},
    {82, "22445006", "T-54720", "Deciduous mandibular right lateral incisor tooth"},
    {83, "6062009", "T-54730", "Deciduous mandibular right canine tooth"},
    {84, "58646007", "T-54740", "Deciduous mandibular right first molar tooth"},
    {85, "61868007", "T-54750", "Deciduous mandibular right second molar tooth"},
};

// A missing or unreadable element gives an empty string. The value is decoded as UTF-8 and
// trimmed, so DICOM's space padding does not spoil the exact comparisons in toothOf.
QString stringOf(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    if (item.findAndGetOFString(tag, value).bad())
        return {};
    return QString::fromUtf8(value.c_str(), qsizetype(value.size())).trimmed();
}

} // namespace

// Linear search where the first row with that number wins; only the SCT code is ever written,
// never the older one. A number with no row, such as 19 or 0, gives an empty code.
DicomCode codeOf(int fdi)
{
    for (const ToothRow& row : kTeeth)
        if (row.fdi == fdi)
            return {QString::fromLatin1(row.sct), QStringLiteral("SCT"), QString::fromLatin1(row.meaning)};
    return {};
}

// The scheme is matched after upper-casing and the code exactly after trimming. An SRT code
// matches only rows that carry one, which are the deciduous rows: ("srt", " T-54610") gives 51,
// while scheme SRT with an SCT value gives 0.
int toothOf(const QString& scheme, const QString& value)
{
    const QString code = value.trimmed();
    const QString designator = scheme.trimmed().toUpper();
    for (const ToothRow& row : kTeeth) {
        if (designator == QLatin1String("SCT") && code == QLatin1String(row.sct))
            return row.fdi;
        if (row.srt && designator == QLatin1String("SRT") && code == QLatin1String(row.srt))
            return row.fdi;
    }
    return 0;
}

void putTeeth(DcmItem& dataset, const QList<int>& teeth)
{
    // Teeth are written in the given order, without removing duplicates. Numbers without a code
    // are skipped, so an empty or all-invalid list creates no sequence.
    for (int tooth : teeth) {
        const DicomCode code = codeOf(tooth);
        if (code.isEmpty())
            continue;
        DcmItem* item = nullptr;
        // Position -2 asks DCMTK to append a new item, so each tooth gets its own item. If that
        // fails, the teeth not yet written are dropped.
        if (dataset.findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2).bad() || !item)
            return;
        // The table's values, schemes and meanings are plain ASCII, so Latin-1 conversion keeps
        // them intact.
        item->putAndInsertString(DCM_CodeValue, code.value.toLatin1().constData());
        item->putAndInsertString(DCM_CodingSchemeDesignator, code.scheme.toLatin1().constData());
        item->putAndInsertString(DCM_CodeMeaning, code.meaning.toLatin1().constData());
    }
}

QList<int> teethOf(DcmItem& dataset, QStringList& unknown)
{
    unknown.clear();
    QList<int> teeth;
    DcmSequenceOfItems* sequence = nullptr;
    // A dataset without the sequence yields no teeth and no unknown entries, and this is not an
    // error.
    if (dataset.findAndGetSequence(DCM_PrimaryAnatomicStructureSequence, sequence).bad() || !sequence)
        return teeth;
    for (unsigned long i = 0; i < sequence->card(); ++i) {
        DcmItem* item = sequence->getItem(i);
        if (!item)
            continue;
        const QString scheme = stringOf(*item, DCM_CodingSchemeDesignator);
        const QString value = stringOf(*item, DCM_CodeValue);
        // Each item stands alone: an unrecognised code is reported and reading goes on with the
        // next item.
        const int tooth = toothOf(scheme, value);
        if (tooth == 0) {
            // Trimming removes the gap left by an empty meaning, so such an item reads "SCT:123",
            // not "SCT:123 ".
            unknown << QStringLiteral("%1:%2 %3").arg(scheme, value, stringOf(*item, DCM_CodeMeaning)).trimmed();
            continue;
        }
        // Each tooth is kept once, then the list is sorted: items coding 21, 11, 21 give [11, 21].
        if (!teeth.contains(tooth))
            teeth << tooth;
    }
    std::sort(teeth.begin(), teeth.end());
    return teeth;
}

bool readTeethOfFile(const QString& path, QList<int>& teeth, QStringList& unknown)
{
    // Both outputs are cleared first, so after a load failure they are empty rather than stale.
    teeth.clear();
    unknown.clear();
    DcmFileFormat file;
    // The codes stand before the pixels: the frame itself is not read again.
    if (file.loadFileUntilTag(QFile::encodeName(path).constData(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                              ERM_autoDetect, DCM_PixelData)
            .bad())
        return false;
    // A readable file with no tooth codes still returns true with an empty list; false comes only
    // from the load.
    teeth = teethOf(*file.getDataset(), unknown);
    return true;
}

} // namespace ortivue::DicomToothCodes
