#pragma once

#include "platform/dicom/DicomArchive.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

// One study of a patient as the archive lists it.
struct ArchiveStudy {
    QString studyUid;
    QString date;        // "YYYYMMDD" as stored
    QString time;        // "HH:MM", empty when unknown
    QString modalities;  // "IO\PX" joined with ", "
    QString description;
    QString accessionNo;
    int instanceCount = -1; // -1 when the archive does not say
};

// Asks the archive (C-FIND, study root, study level) for every study of one patient ID,
// newest first. False with a message in Korean when the archive refuses, cannot be reached,
// does not answer within its deadline or answers with a failure; the list is then empty.
bool queryStudies(const DicomArchive& archive, const QString& patientId, QList<ArchiveStudy>& studies,
                  QString& error);

// Whether `uid` is a DICOM UID (digits and points, at most 64), so it can name a folder.
bool isDicomUid(const QString& uid);

} // namespace ortivue
