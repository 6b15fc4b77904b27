#pragma once

#include "platform/dicom/DicomArchive.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ortivue {

// One scheduled step of a modality worklist, as the filing dialog needs it.
struct WorklistEntry {
    QString patientName; // as people write it, in Korean when the archive has it so
    QString chartNo;     // Patient ID
    QString time;        // "HH:MM", empty when the step has no time
    QString procedure;   // the step's description, else the requested procedure's
    QString modality;
    QString station;     // the scheduled station's name, else its AE title
    QString accessionNo;
};

// What a worklist query asks for beyond the day.
struct WorklistFilter {
    QString modality;       // empty: every modality
    QString stationAeTitle; // empty: every station
};

// Asks an archive's modality worklist (C-FIND) for the steps scheduled on a day. Answers
// are read in UTF-8 whatever character set the archive answers in. False with a message in
// Korean when the archive refuses, cannot be reached, does not answer within its deadline
// or answers with a failure; the entries are then empty, never half a list.
bool queryWorklist(const DicomArchive& archive, const QDate& day, const WorklistFilter& filter,
                   QList<WorklistEntry>& entries, QString& error);

// A person name value as people write it: the phonetic (Hangul) group when there is one,
// else the alphabetic one; a Korean name's parts run together, others take a space.
QString personNameForDisplay(const QString& dicomName);

} // namespace ortivue
