/*
 * Builds a modality worklist C-FIND query for one day and runs it through runDicomFind. Each
 * answer becomes a WorklistEntry, and the list is sorted by start time. personNameForDisplay picks
 * the name group to show.
 */
#include "platform/dicom/DicomWorklistQuery.h"

#include "platform/dicom/DicomFind.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>

namespace ortivue {

namespace {

// True for any character in the Unicode Hangul syllables block, U+AC00 to U+D7A3.
bool hasHangul(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// Takes hours and minutes from a DICOM time: "143015.5" gives "14:30" and "09" gives "09:00". One
// or three digits, or none, give an empty time.
QString displayTime(const QString& dicomTime)
{
    const QString digits = dicomTime.left(4);
    if (digits.size() < 4)
        return digits.size() == 2 ? digits + QStringLiteral(":00") : QString();
    return digits.left(2) + u':' + digits.mid(2, 2);
}

void addQueryKeys(DcmDataset& query, const QDate& day, const WorklistFilter& filter)
{
    // UTF-8 asked for, so an archive that can answers in it.
    query.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    // Empty elements are return keys that the archive fills in each answer.
    for (const DcmTagKey& key : {DCM_PatientName, DCM_PatientID, DCM_AccessionNumber,
                                 DCM_RequestedProcedureDescription, DCM_RequestedProcedureID})
        query.insertEmptyElement(key);
    DcmItem* step = nullptr;
    query.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    // Without the step item, only the top-level keys are sent.
    if (!step)
        return;
    // Single-date match. Modality and station AE title are sent even when empty, and an empty
    // value matches everything.
    step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, day.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    step->insertEmptyElement(DCM_ScheduledProcedureStepStartTime);
    step->putAndInsertString(DCM_Modality, filter.modality.toLatin1().constData());
    step->putAndInsertString(DCM_ScheduledStationAETitle, filter.stationAeTitle.toLatin1().constData());
    step->insertEmptyElement(DCM_ScheduledStationName);
    step->insertEmptyElement(DCM_ScheduledProcedureStepDescription);
    step->insertEmptyElement(DCM_ScheduledProcedureStepID);
}

WorklistEntry entryOf(DcmDataset& answer)
{
    WorklistEntry entry;
    entry.patientName = personNameForDisplay(dicomText(answer, DCM_PatientName));
    entry.chartNo = dicomText(answer, DCM_PatientID);
    entry.accessionNo = dicomText(answer, DCM_AccessionNumber);
    entry.procedure = dicomText(answer, DCM_RequestedProcedureDescription);
    DcmItem* step = nullptr;
    // Only the first scheduled step item is read.
    if (answer.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        entry.time = displayTime(dicomText(*step, DCM_ScheduledProcedureStepStartTime));
        entry.modality = dicomText(*step, DCM_Modality);
        entry.station = dicomText(*step, DCM_ScheduledStationName);
        if (entry.station.isEmpty())
            entry.station = dicomText(*step, DCM_ScheduledStationAETitle);
        if (const QString described = dicomText(*step, DCM_ScheduledProcedureStepDescription); !described.isEmpty())
            entry.procedure = described;
    }
    return entry;
}

} // namespace

QString personNameForDisplay(const QString& dicomName)
{
    const QStringList groups = dicomName.split(u'=');
    QString chosen;
    // Groups are searched from the last one backwards, so a Hangul phonetic group wins. Without
    // Hangul the first group is used: "Hong^Gildong=홍^길동" gives "홍길동", and "Smith^John" gives
    // "Smith John".
    for (qsizetype i = groups.size() - 1; i >= 0 && chosen.isEmpty(); --i)
        if (hasHangul(groups[i]))
            chosen = groups[i];
    if (chosen.isEmpty())
        chosen = groups.value(0);
    QStringList parts;
    for (const QString& part : chosen.split(u'^'))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(hasHangul(chosen) ? QString() : QStringLiteral(" "));
}

bool queryWorklist(const DicomArchive& archive, const QDate& day, const WorklistFilter& filter,
                   QList<WorklistEntry>& entries, QString& error)
{
    entries.clear();
    DcmDataset query;
    addQueryKeys(query, day, filter);
    QList<WorklistEntry> found;
    if (!runDicomFind(archive, UID_FINDModalityWorklistInformationModel, query,
                      [&found](DcmDataset& answer) { found << entryOf(answer); },
                      QStringLiteral("작업 목록(Worklist) 조회"), error))
        return false;
    // "HH:MM" strings sort lexically in time order, and entries without a time come first. The
    // stable sort keeps the archive's order among equal times.
    std::stable_sort(found.begin(), found.end(),
                     [](const WorklistEntry& a, const WorklistEntry& b) { return a.time < b.time; });
    // Entries are set only after a successful find, so a failure leaves them as cleared above.
    entries = found;
    return true;
}

} // namespace ortivue
