/*
 * Fetches one study from an archive into a new cache folder, by C-GET on the querying association
 * when the archive accepts it, else by C-MOVE to a DicomMoveReceiver on the workstation's port.
 * Objects land in a sibling ".receiving" folder under names RetrievingScu numbers itself. summed
 * folds the archive's responses into an Outcome. Only a retrieval with no silence, no broken link,
 * a zero final status, no failed sub-operation and at least one file is renamed into place, and
 * every failure path removes the receiving folder.
 */
#include "platform/dicom/DicomStudyRetrieve.h"

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/DicomMoveReceiver.h"
#include "platform/dicom/DicomStudyQuery.h"
#include "platform/dicom/WatchedScu.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ortivue {

namespace {

// Received objects get names of our own: the archive's UIDs are outside input and never
// become paths.
class RetrievingScu : public WatchedScu {
public:
    using WatchedScu::WatchedScu;
    // Paths stored so far, in arrival order; its size also numbers the next file.
    QStringList received;

protected:
    // Called by DCMTK for each object the archive stores into the storage directory during a
    // C-GET. The name depends only on the count: the third object becomes "00003.dcm".
    OFString createStorageFilename(DcmDataset*) override
    {
        const QString name = QDir(QFile::decodeName(getStorageDir().c_str()))
                                 .filePath(QStringLiteral("%1.dcm").arg(received.size() + 1, 5, 10, QLatin1Char('0')));
        received << name;
        return OFString(QFile::encodeName(name).constData());
    }
};

// Used for the query/retrieve contexts, whose messages carry only the identifier and the
// responses.
OFList<OFString> plainSyntaxes()
{
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    return syntaxes;
}

// The storage classes a retrieved study may hold, each offered in the syntaxes an archive
// keeps pictures in, so they arrive as stored.
void offerStorage(DcmSCU& scu)
{
    // The workstation takes the SCP role for each storage class, since under C-GET the archive's
    // stores arrive on this same association.
    OFList<OFString> syntaxes;
    for (const char* syntax : {UID_JPEGProcess1TransferSyntax, UID_JPEGProcess14SV1TransferSyntax,
                               UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax})
        syntaxes.push_back(syntax);
    // 127 contexts at most, two of them the retrieval's own.
    for (int i = 0; i < numberOfDcmShortSCUStorageSOPClassUIDs && i < 120; ++i)
        scu.addPresentationContext(dcmShortSCUStorageSOPClassUIDs[i], syntaxes, ASC_SC_ROLE_SCP);
}

// silent is set when the watch ended the wait, asked holds the send's condition, lastStatus the
// final response's status, and failed the highest failed-sub-operation count reported.
struct Outcome {
    bool silent = false;
    OFCondition asked;
    Uint16 lastStatus = 0;
    int failed = 0;
};

// The responses are read in order, so lastStatus ends as the last one's and failed as the largest.
// Each response is deleted here. With no responses both stay 0.
Outcome summed(OFList<RetrieveResponse*>& answers, bool silent, const OFCondition& asked)
{
    Outcome outcome{silent, asked};
    for (RetrieveResponse* answer : answers) {
        outcome.lastStatus = answer->m_status;
        outcome.failed = std::max(outcome.failed, int(answer->m_numberOfFailedSubops));
        delete answer;
    }
    return outcome;
}

} // namespace

bool retrieveStudy(const DicomArchive& archive, const QString& studyUid, const QString& folder, QStringList& files,
                   QString& error, const StudyRetrieval& how)
{
    files.clear();
    if (const QString problem = archive.problem(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    // The UID goes into the query, so text that is not a UID never reaches the archive.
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
    // Files left by an interrupted attempt are dropped so they cannot mix into this one.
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
    const bool mayMove = how.ownPort > 0;
    DicomAnswerWatch watch;
    RetrievingScu scu(archive, watch);
    // With byMove neither C-GET nor storage contexts are proposed, so getContext stays 0 and the
    // move path is taken.
    if (!how.byMove) {
        scu.addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, plainSyntaxes());
        offerStorage(scu);
        scu.setStorageMode(DCMSCU_STORAGE_DISK);
        scu.setStorageDir(OFString(QFile::encodeName(receiving).constData()));
    }
    if (mayMove)
        scu.addPresentationContext(UID_MOVEStudyRootQueryRetrieveInformationModel, plainSyntaxes());
    QString connectError;
    if (!scu.connect(connectError))
        return giveUp(connectError);

    DcmDataset query;
    query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    query.putAndInsertString(DCM_StudyInstanceUID, studyUid.toLatin1().constData());
    OFList<RetrieveResponse*> answers;
    OFCondition asked;
    Outcome outcome;
    QStringList arrived;
    // A context ID of 0 means the archive did not accept that abstract syntax. When both are
    // accepted, C-GET wins.
    const T_ASC_PresentationContextID getContext =
        how.byMove ? 0 : scu.findAnyPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, "");
    const T_ASC_PresentationContextID moveContext =
        mayMove ? scu.findAnyPresentationContextID(UID_MOVEStudyRootQueryRetrieveInformationModel, "") : 0;
    if (getContext != 0) {
        const bool silent = scu.timedOut(archive.timeoutSeconds * 1000, asked,
                                         [&] { return scu.sendCGETRequest(getContext, &query, &answers); });
        outcome = summed(answers, silent, asked);
        arrived = scu.received;
    } else if (moveContext != 0) {
        // The archive opens its own association to our storage service for the objects.
        DicomMoveReceiver receiver(archive.callingAeTitle, how.ownPort, archive.calledAeTitle, receiving);
        QString listenError;
        // The receiver must listen before the request goes out. The move destination is the
        // calling AE title, so the archive sends to this workstation's own title.
        if (!receiver.start(listenError)) {
            scu.end(true);
            return giveUp(listenError);
        }
        const bool silent = scu.timedOut(archive.timeoutSeconds * 1000, asked, [&] {
            return scu.sendMOVERequest(moveContext, archive.callingAeTitle.toLatin1().constData(), &query, &answers);
        });
        outcome = summed(answers, silent, asked);
        receiver.stop();
        arrived = receiver.received();
    } else {
        // The message names C-MOVE whenever a move was asked for or allowed; otherwise it suggests
        // setting a port.
        scu.end(true);
        return giveUp(how.byMove || mayMove
                          ? QStringLiteral("아카이브 %1이(가) 검사 보내기(C-MOVE)를 받지 않습니다.").arg(archive.text())
                          : QStringLiteral("아카이브 %1이(가) 검사 가져오기(C-GET)를 받지 않습니다. 받을 포트를 정하면 "
                                           "C-MOVE로 받습니다.")
                                .arg(archive.text()));
    }
    // After silence the association is left to the WatchedScu destructor, which aborts it.
    if (outcome.silent)
        return giveUp(scu.noAnswer());
    if (outcome.asked.bad()) {
        scu.end(false);
        return giveUp(QStringLiteral("검사를 받는 중 연결이 끊겼습니다: %1").arg(WatchedScu::conditionText(outcome.asked)));
    }
    scu.end(true);
    // Any nonzero final status or failed sub-operation discards the whole study. The status shows
    // as four upper-case hex digits, for example 0x0122 as "0122".
    if (outcome.lastStatus != 0 || outcome.failed > 0)
        return giveUp(QStringLiteral("아카이브가 검사를 다 보내지 못했습니다 (상태 %1, 실패 %2건).")
                          .arg(QStringLiteral("%1").arg(outcome.lastStatus, 4, 16, QLatin1Char('0')).toUpper())
                          .arg(outcome.failed));
    // Only paths that still name a file count. Bare names are kept because the folder is renamed
    // next.
    QStringList names;
    for (const QString& path : arrived)
        if (QFileInfo(path).isFile())
            names << QFileInfo(path).fileName();
    if (names.isEmpty())
        return giveUp(QStringLiteral("아카이브에서 받은 그림이 없습니다."));
    // One rename puts the complete set in place, so the folder exists only after every check above
    // passed.
    if (!QDir().rename(receiving, folder))
        return giveUp(QStringLiteral("받은 검사를 캐시에 둘 수 없습니다: %1").arg(folder));
    for (const QString& name : names)
        files << QDir(folder).filePath(name);
    return true;
}

} // namespace ortivue
