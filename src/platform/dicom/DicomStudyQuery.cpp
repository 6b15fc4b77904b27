#include "platform/dicom/DicomStudyQuery.h"

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/DicomFind.h"
#include "platform/dicom/WatchedScu.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace ortivue {

namespace {

QString value(DcmItem& item, const DcmTagKey& tag)
{
    OFString text;
    if (item.findAndGetOFStringArray(tag, text).bad())
        return {};
    return QString::fromUtf8(text.c_str()).trimmed();
}

OFList<OFString> plainSyntaxes()
{
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    return syntaxes;
}

QString statusText(Uint16 status)
{
    return QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper();
}

// Received objects get names of our own: the archive's UIDs are outside input and never
// become paths.
class RetrievingScu : public WatchedScu {
public:
    using WatchedScu::WatchedScu;
    QStringList received;

protected:
    OFString createStorageFilename(DcmDataset*) override
    {
        const QString name = QDir(QString::fromLocal8Bit(getStorageDir().c_str()))
                                 .filePath(QStringLiteral("%1.dcm").arg(received.size() + 1, 5, 10, QLatin1Char('0')));
        received << name;
        return OFString(name.toLocal8Bit().constData());
    }
};

// The storage classes a retrieved study may hold, each offered in the syntaxes an archive
// keeps pictures in, so they arrive as stored.
void offerStorage(DcmSCU& scu)
{
    OFList<OFString> syntaxes;
    for (const char* syntax : {UID_JPEGProcess1TransferSyntax, UID_JPEGProcess14SV1TransferSyntax,
                               UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax})
        syntaxes.push_back(syntax);
    // 127 contexts at most, one of them the query's own.
    for (int i = 0; i < numberOfDcmShortSCUStorageSOPClassUIDs && i < 120; ++i)
        scu.addPresentationContext(dcmShortSCUStorageSOPClassUIDs[i], syntaxes, ASC_SC_ROLE_SCP);
}

} // namespace

bool isDicomUid(const QString& uid)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return uid.size() <= 64 && form.match(uid).hasMatch();
}

bool queryStudies(const DicomArchive& archive, const QString& patientId, QList<ArchiveStudy>& studies,
                  QString& error)
{
    studies.clear();
    DcmDataset query;
    query.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    query.putAndInsertString(DCM_PatientID, patientId.toUtf8().constData());
    for (const DcmTagKey& key : {DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_ModalitiesInStudy,
                                 DCM_StudyDescription, DCM_AccessionNumber, DCM_NumberOfStudyRelatedInstances})
        query.insertEmptyElement(key);
    QList<ArchiveStudy> found;
    const auto take = [&](DcmDataset& data) {
        ArchiveStudy study;
        study.studyUid = value(data, DCM_StudyInstanceUID);
        study.date = value(data, DCM_StudyDate);
        const QString time = value(data, DCM_StudyTime);
        study.time = time.size() >= 4 ? time.left(2) + u':' + time.mid(2, 2) : QString();
        study.modalities = value(data, DCM_ModalitiesInStudy).split(u'\\', Qt::SkipEmptyParts).join(QStringLiteral(", "));
        study.description = value(data, DCM_StudyDescription);
        study.accessionNo = value(data, DCM_AccessionNumber);
        bool counted = false;
        const int count = value(data, DCM_NumberOfStudyRelatedInstances).toInt(&counted);
        study.instanceCount = counted ? count : -1;
        // Only studies of the asked patient, with a UID that can name a cache folder.
        if (isDicomUid(study.studyUid) && value(data, DCM_PatientID) == patientId)
            found << study;
    };
    if (!runDicomFind(archive, UID_FINDStudyRootQueryRetrieveInformationModel, query, take,
                      QStringLiteral("검사 조회"), error))
        return false;
    std::stable_sort(found.begin(), found.end(), [](const ArchiveStudy& a, const ArchiveStudy& b) {
        return a.date + a.time > b.date + b.time;
    });
    studies = found;
    return true;
}

bool retrieveStudy(const DicomArchive& archive, const QString& studyUid, const QString& folder, QStringList& files,
                   QString& error)
{
    files.clear();
    if (const QString problem = archive.problem(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    if (!isDicomUid(studyUid)) {
        error = QStringLiteral("검사 UID가 올바르지 않습니다: %1").arg(studyUid);
        return false;
    }
    if (QFileInfo::exists(folder)) {
        error = QStringLiteral("이미 불러온 검사입니다: %1").arg(folder);
        return false;
    }
    // Received beside the folder, which appears only when the study is whole.
    const QString receiving = folder + QStringLiteral(".receiving");
    QDir(receiving).removeRecursively();
    if (!QDir().mkpath(receiving)) {
        error = QStringLiteral("검사를 받을 폴더를 만들 수 없습니다: %1").arg(receiving);
        return false;
    }
    auto giveUp = [&](const QString& why) {
        QDir(receiving).removeRecursively();
        error = why;
        return false;
    };
    DicomAnswerWatch watch;
    RetrievingScu scu(archive, watch);
    scu.addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, plainSyntaxes());
    offerStorage(scu);
    scu.setStorageMode(DCMSCU_STORAGE_DISK);
    scu.setStorageDir(OFString(receiving.toLocal8Bit().constData()));
    QString connectError;
    if (!scu.connect(connectError))
        return giveUp(connectError);
    const T_ASC_PresentationContextID context =
        scu.findAnyPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, "");
    if (context == 0) {
        scu.end(true);
        return giveUp(QStringLiteral("아카이브 %1이(가) 검사 가져오기(C-GET)를 받지 않습니다.").arg(archive.text()));
    }
    DcmDataset query;
    query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    query.putAndInsertString(DCM_StudyInstanceUID, studyUid.toLatin1().constData());
    OFList<RetrieveResponse*> answers;
    OFCondition asked;
    const bool silent =
        scu.timedOut(archive.timeoutSeconds * 1000, asked, [&] { return scu.sendCGETRequest(context, &query, &answers); });
    Uint16 lastStatus = 0;
    int failed = 0;
    for (RetrieveResponse* answer : answers) {
        lastStatus = answer->m_status;
        failed = std::max(failed, int(answer->m_numberOfFailedSubops));
        delete answer;
    }
    if (silent)
        return giveUp(scu.noAnswer());
    if (asked.bad()) {
        scu.end(false);
        return giveUp(QStringLiteral("검사를 받는 중 연결이 끊겼습니다: %1").arg(WatchedScu::conditionText(asked)));
    }
    scu.end(true);
    if (lastStatus != 0 || failed > 0)
        return giveUp(QStringLiteral("아카이브가 검사를 다 보내지 못했습니다 (상태 %1, 실패 %2건).")
                          .arg(statusText(lastStatus))
                          .arg(failed));
    QStringList arrived;
    for (const QString& name : scu.received)
        if (QFileInfo(name).isFile())
            arrived << QFileInfo(name).fileName();
    if (arrived.isEmpty())
        return giveUp(QStringLiteral("아카이브에서 받은 그림이 없습니다."));
    if (!QDir().rename(receiving, folder))
        return giveUp(QStringLiteral("받은 검사를 캐시에 둘 수 없습니다: %1").arg(folder));
    for (const QString& name : arrived)
        files << QDir(folder).filePath(name);
    return true;
}

} // namespace ortivue
