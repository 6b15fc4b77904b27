#include "platform/dicom/DicomWorklistQuery.h"

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/WatchedScu.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>

namespace ortivue {

namespace {

bool hasHangul(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

QString value(DcmItem& item, const DcmTagKey& tag)
{
    OFString text;
    if (item.findAndGetOFStringArray(tag, text).bad())
        return {};
    return QString::fromUtf8(text.c_str()).trimmed();
}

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
    for (const DcmTagKey& key : {DCM_PatientName, DCM_PatientID, DCM_AccessionNumber,
                                 DCM_RequestedProcedureDescription, DCM_RequestedProcedureID})
        query.insertEmptyElement(key);
    DcmItem* step = nullptr;
    query.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    if (!step)
        return;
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
    // Archives answer in their own character set (Korean often in ISO 2022 IR 149).
    answer.convertToUTF8();
    WorklistEntry entry;
    entry.patientName = personNameForDisplay(value(answer, DCM_PatientName));
    entry.chartNo = value(answer, DCM_PatientID);
    entry.accessionNo = value(answer, DCM_AccessionNumber);
    entry.procedure = value(answer, DCM_RequestedProcedureDescription);
    DcmItem* step = nullptr;
    if (answer.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        entry.time = displayTime(value(*step, DCM_ScheduledProcedureStepStartTime));
        entry.modality = value(*step, DCM_Modality);
        entry.station = value(*step, DCM_ScheduledStationName);
        if (entry.station.isEmpty())
            entry.station = value(*step, DCM_ScheduledStationAETitle);
        if (const QString described = value(*step, DCM_ScheduledProcedureStepDescription); !described.isEmpty())
            entry.procedure = described;
    }
    return entry;
}

} // namespace

QString personNameForDisplay(const QString& dicomName)
{
    const QStringList groups = dicomName.split(u'=');
    QString chosen;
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
    if (const QString problem = archive.problem(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    DicomAnswerWatch watch;
    WatchedScu scu(archive, watch);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scu.addPresentationContext(UID_FINDModalityWorklistInformationModel, syntaxes);
    if (!scu.connect(error))
        return false;
    const T_ASC_PresentationContextID context = scu.findAnyPresentationContextID(UID_FINDModalityWorklistInformationModel, "");
    if (context == 0) {
        error = QStringLiteral("아카이브 %1이(가) 작업 목록(Worklist) 조회를 받지 않습니다.").arg(archive.text());
        scu.end(true);
        return false;
    }
    DcmDataset query;
    addQueryKeys(query, day, filter);
    OFList<QRResponse*> answers;
    OFCondition asked;
    const bool silent = scu.timedOut(archive.timeoutSeconds * 1000, asked,
                                     [&] { return scu.sendFINDRequest(context, &query, &answers); });
    QList<WorklistEntry> found;
    Uint16 lastStatus = 0;
    for (QRResponse* answer : answers) {
        lastStatus = answer->m_status;
        if (answer->m_dataset && (answer->m_status == 0xFF00 || answer->m_status == 0xFF01))
            found << entryOf(*answer->m_dataset);
        delete answer;
    }
    if (silent) {
        error = scu.noAnswer();
        return false;
    }
    if (asked.bad()) {
        error = QStringLiteral("작업 목록 조회 중 연결이 끊겼습니다: %1").arg(WatchedScu::conditionText(asked));
        scu.end(false);
        return false;
    }
    scu.end(true);
    if (lastStatus != 0) {
        error = QStringLiteral("아카이브가 작업 목록 조회를 거절했습니다 (상태 %1).")
                    .arg(QStringLiteral("%1").arg(lastStatus, 4, 16, QLatin1Char('0')).toUpper());
        return false;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const WorklistEntry& a, const WorklistEntry& b) { return a.time < b.time; });
    entries = found;
    return true;
}

} // namespace ortivue
