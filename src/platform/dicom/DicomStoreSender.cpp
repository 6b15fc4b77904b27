#include "platform/dicom/DicomStoreSender.h"

#include "platform/dicom/DicomLibrary.h"
#include "platform/dicom/DicomObject.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmnet/scu.h>

#include <algorithm>
#include <limits>

namespace ortivue {

namespace {

QString conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text());
}

// DCMTK's own timeouts: silence while connecting or reading an answer. A failed receive
// carries the read timeout beneath it, in its text only.
bool isTimeout(const OFCondition& condition)
{
    return condition == DIMSE_NODATAAVAILABLE || condition == DUL_READTIMEOUT
           || conditionText(condition).contains(QLatin1String("timeout"), Qt::CaseInsensitive);
}

// DCMTK's SCU with the hook for a transport layer of our own in reach.
class WatchedScu : public DcmSCU {
public:
    using DcmSCU::useSecureConnection;
};

// An object's bytes travel before its answer can come: the deadline grows by the time
// they take on a slow clinic link.
constexpr qint64 kSlowestLinkBytesPerSecond = 128 * 1024;

} // namespace

DicomStoreSender::DicomStoreSender(DicomArchive archive)
    : archive_(std::move(archive))
    , watch_(std::make_unique<DicomAnswerWatch>())
{
}

DicomStoreSender::~DicomStoreSender()
{
    drop();
}

bool DicomStoreSender::begin(QString& error)
{
    prepareDicomLibrary();
    if (const QString problem = archive_.problem(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    silent_ = false;
    return associate(error);
}

bool DicomStoreSender::associate(QString& error)
{
    drop();
    auto scu = std::make_unique<WatchedScu>();
    WatchedScu& watched = *scu;
    scu_ = std::move(scu);
    scu_->setAETitle(archive_.callingAeTitle.toLatin1().constData());
    scu_->setPeerAETitle(archive_.calledAeTitle.toLatin1().constData());
    scu_->setPeerHostName(archive_.host.toLatin1().constData());
    scu_->setPeerPort(Uint16(archive_.port));
    scu_->setConnectionTimeout(archive_.timeoutSeconds);
    // A second beyond the watch's deadline, so that the watch tells silence as such.
    scu_->setACSETimeout(Uint32(archive_.timeoutSeconds + 1));
    scu_->setDIMSETimeout(Uint32(archive_.timeoutSeconds));
    scu_->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    OFList<OFString> syntaxes;
    syntaxes.push_back(kJpegBaselineTransferSyntax);
    scu_->addPresentationContext(kVlPhotographicImageStorage, syntaxes);
    OFCondition status = scu_->initNetwork();
    // Plain TCP still, through a layer that lets the watch end a wait that goes on too long
    // (DCMTK names any layer of our own "secure").
    if (status.good())
        status = watched.useSecureConnection(watch_->transportLayer());
    if (status.good()) {
        watch_->arm(archive_.timeoutSeconds * 1000);
        status = scu_->negotiateAssociation();
        if (watch_->disarm() || isTimeout(status)) {
            silent_ = true;
            error = noAnswer();
            drop();
            return false;
        }
    }
    if (status.bad()) {
        error = QStringLiteral("아카이브 %1에 연결할 수 없습니다: %2").arg(archive_.text(), conditionText(status));
        scu_.reset();
        watch_->forgetConnection();
        return false;
    }
    if (scu_->findPresentationContextID(kVlPhotographicImageStorage, kJpegBaselineTransferSyntax) == 0) {
        error = QStringLiteral("아카이브 %1이 JPEG 사진 저장을 받지 않습니다.").arg(archive_.text());
        drop();
        return false;
    }
    return true;
}

bool DicomStoreSender::put(DicomObject& object, QString& error)
{
    if (silent_) {
        error = QStringLiteral("아카이브 %1이(가) 응답하지 않아 보내지 않았습니다.").arg(archive_.text());
        return false;
    }
    if ((!scu_ || !scu_->isConnected()) && !associate(error))
        return false;
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(kVlPhotographicImageStorage, kJpegBaselineTransferSyntax);
    Uint16 status = 0;
    DcmDataset* dataset = object.file().getDataset();
    const qint64 travel = qint64(dataset->getLength(EXS_JPEGProcess1)) * 1000 / kSlowestLinkBytesPerSecond;
    watch_->arm(int(std::min<qint64>(archive_.timeoutSeconds * 1000 + travel, std::numeric_limits<int>::max())));
    const OFCondition sent = scu_->sendSTORERequest(context, OFFilename(), dataset, status);
    if (watch_->disarm() || (sent.bad() && isTimeout(sent))) {
        silent_ = true;
        error = noAnswer();
        drop();
        return false;
    }
    if (sent.bad()) {
        error = QStringLiteral("보내는 중 연결이 끊겼습니다: %1").arg(conditionText(sent));
        drop();
        return false;
    }
    // 0000 is success and Bxxx a warning: the archive holds the object either way.
    if (status != 0 && (status & 0xF000) != 0xB000) {
        error = QStringLiteral("아카이브가 저장을 거절했습니다 (상태 %1).")
                    .arg(QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper());
        return false;
    }
    return true;
}

QString DicomStoreSender::noAnswer() const
{
    return QStringLiteral("아카이브 %1이(가) 응답하지 않습니다 (%2초 안에 답이 없어 연결을 끊었습니다).")
        .arg(archive_.text())
        .arg(archive_.timeoutSeconds);
}

bool DicomStoreSender::finish(QString& error)
{
    Q_UNUSED(error);
    if (scu_ && scu_->isConnected()) {
        // An archive that does not confirm the release holds nothing of ours any more.
        watch_->arm(archive_.timeoutSeconds * 1000);
        scu_->releaseAssociation();
        watch_->disarm();
    }
    scu_.reset();
    watch_->forgetConnection();
    return true;
}

void DicomStoreSender::drop()
{
    if (scu_ && scu_->isConnected())
        scu_->abortAssociation();
    scu_.reset();
    watch_->forgetConnection();
}

} // namespace ortivue
