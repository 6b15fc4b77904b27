#include "platform/dicom/WatchedScu.h"

#include "platform/dicom/DicomLibrary.h"

namespace ortivue {

WatchedScu::WatchedScu(const DicomArchive& archive, DicomAnswerWatch& watch)
    : archive_(archive)
    , watch_(watch)
{
    prepareDicomLibrary();
    setAETitle(archive_.callingAeTitle.toLatin1().constData());
    setPeerAETitle(archive_.calledAeTitle.toLatin1().constData());
    setPeerHostName(archive_.host.toLatin1().constData());
    setPeerPort(Uint16(archive_.port));
    setConnectionTimeout(archive_.timeoutSeconds);
    // A second beyond the watch's deadline, so that the watch tells silence as such.
    setACSETimeout(Uint32(archive_.timeoutSeconds + 1));
    setDIMSETimeout(Uint32(archive_.timeoutSeconds));
    setDIMSEBlockingMode(DIMSE_NONBLOCKING);
}

WatchedScu::~WatchedScu()
{
    end(false);
}

QString WatchedScu::conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text());
}

// DCMTK's own timeouts: silence while connecting or reading an answer. A failed receive
// carries the read timeout beneath it, in its text only.
bool WatchedScu::isTimeout(const OFCondition& condition)
{
    return condition == DIMSE_NODATAAVAILABLE || condition == DUL_READTIMEOUT
           || conditionText(condition).contains(QLatin1String("timeout"), Qt::CaseInsensitive);
}

bool WatchedScu::connect(QString& error)
{
    silent_ = false;
    OFCondition status = initNetwork();
    // Plain TCP still, through a layer that lets the watch end a wait that goes on too long
    // (DCMTK names any layer of our own "secure").
    if (status.good())
        status = useSecureConnection(watch_.transportLayer());
    if (status.good() && timedOut(archive_.timeoutSeconds * 1000, status, [this] { return negotiateAssociation(); })) {
        error = noAnswer();
        return false;
    }
    if (status.bad()) {
        error = QStringLiteral("아카이브 %1에 연결할 수 없습니다: %2").arg(archive_.text(), conditionText(status));
        watch_.forgetConnection();
        return false;
    }
    return true;
}

QString WatchedScu::noAnswer() const
{
    return QStringLiteral("아카이브 %1이(가) 응답하지 않습니다 (%2초 안에 답이 없어 연결을 끊었습니다).")
        .arg(archive_.text())
        .arg(archive_.timeoutSeconds);
}

void WatchedScu::end(bool release)
{
    if (isConnected()) {
        if (release) {
            // An archive that does not confirm the release holds nothing of ours any more.
            watch_.arm(archive_.timeoutSeconds * 1000);
            releaseAssociation();
            watch_.disarm();
        } else {
            abortAssociation();
        }
    }
    watch_.forgetConnection();
}

OFCondition WatchedScu::handleFINDResponse(const T_ASC_PresentationContextID presID, QRResponse* response,
                                           OFBool& waitForNextResponse)
{
    watch_.arm(archive_.timeoutSeconds * 1000);
    return DcmSCU::handleFINDResponse(presID, response, waitForNextResponse);
}

OFCondition WatchedScu::handleCGETResponse(const T_ASC_PresentationContextID presID, RetrieveResponse* response,
                                           OFBool& continueCGETSession)
{
    watch_.arm(archive_.timeoutSeconds * 1000);
    return DcmSCU::handleCGETResponse(presID, response, continueCGETSession);
}

OFCondition WatchedScu::handleMOVEResponse(const T_ASC_PresentationContextID presID, RetrieveResponse* response,
                                           OFBool& waitForNextResponse)
{
    watch_.arm(archive_.timeoutSeconds * 1000);
    return DcmSCU::handleMOVEResponse(presID, response, waitForNextResponse);
}

} // namespace ortivue
