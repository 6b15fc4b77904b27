/*
 * Asks an archive for one patient's studies with a study-level C-FIND and turns each answer into
 * an `ArchiveStudy`. Only answers whose patient ID matches exactly and whose UID is well formed
 * are kept, and the results come newest first.
 */
#include "platform/dicom/DicomStudyQuery.h"

#include "platform/dicom/DicomFind.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QRegularExpression>

#include <algorithm>

namespace ortivue {

bool isDicomUid(const QString& uid)
{
    // Digits separated by single dots, at most 64 characters: '1.2.3' passes, while '1..2' and
    // '1.2.' do not.
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return uid.size() <= 64 && form.match(uid).hasMatch();
}

bool queryStudies(const DicomArchive& archive, const QString& patientId, QList<ArchiveStudy>& studies,
                  QString& error)
{
    studies.clear();
    DcmDataset query;
    // Declares UTF-8 because the patient ID below is sent as UTF-8.
    query.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    query.putAndInsertString(DCM_PatientID, patientId.toUtf8().constData());
    // Empty return keys ask the archive to fill these attributes in each answer.
    for (const DcmTagKey& key : {DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_ModalitiesInStudy,
                                 DCM_StudyDescription, DCM_AccessionNumber, DCM_NumberOfStudyRelatedInstances})
        query.insertEmptyElement(key);
    QList<ArchiveStudy> found;
    const auto take = [&](DcmDataset& data) {
        ArchiveStudy study;
        study.studyUid = dicomText(data, DCM_StudyInstanceUID);
        study.date = dicomText(data, DCM_StudyDate);
        const QString time = dicomText(data, DCM_StudyTime);
        // The time is shown as HH:MM, so '143005' becomes '14:30'. Fewer than 4 characters give an
        // empty time.
        study.time = time.size() >= 4 ? time.left(2) + u':' + time.mid(2, 2) : QString();
        // Multiple modalities such as 'CR\XC' become 'CR, XC'.
        study.modalities = dicomText(data, DCM_ModalitiesInStudy).split(u'\\', Qt::SkipEmptyParts).join(QStringLiteral(", "));
        study.description = dicomText(data, DCM_StudyDescription);
        study.accessionNo = dicomText(data, DCM_AccessionNumber);
        bool counted = false;
        const int count = dicomText(data, DCM_NumberOfStudyRelatedInstances).toInt(&counted);
        // -1 marks a count the archive left empty or that could not be read as a number.
        study.instanceCount = counted ? count : -1;
        // Only studies of the asked patient, with a UID that can name a cache folder.
        if (isDicomUid(study.studyUid) && dicomText(data, DCM_PatientID) == patientId)
            found << study;
    };
    if (!runDicomFind(archive, UID_FINDStudyRootQueryRetrieveInformationModel, query, take,
                      QStringLiteral("검사 조회"), error))
        return false;
    // Compares date plus time as text, which orders by time because YYYYMMDD and HH:MM sort
    // lexically. The sort is stable, so ties keep the archive's order.
    std::stable_sort(found.begin(), found.end(), [](const ArchiveStudy& a, const ArchiveStudy& b) {
        return a.date + a.time > b.date + b.time;
    });
    // `studies` is filled only on success; on failure it stays as cleared at the start.
    studies = found;
    return true;
}

} // namespace ortivue
