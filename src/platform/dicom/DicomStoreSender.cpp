#include "platform/dicom/DicomStoreSender.h"

#include "platform/dicom/DicomLibrary.h"
#include "platform/dicom/DicomObject.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmnet/scu.h>

namespace ortivue {

namespace {

QString conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text());
}

} // namespace

DicomStoreSender::DicomStoreSender(DicomArchive archive)
    : archive_(std::move(archive))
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
    return associate(error);
}

bool DicomStoreSender::associate(QString& error)
{
    drop();
    scu_ = std::make_unique<DcmSCU>();
    scu_->setAETitle(archive_.callingAeTitle.toLatin1().constData());
    scu_->setPeerAETitle(archive_.calledAeTitle.toLatin1().constData());
    scu_->setPeerHostName(archive_.host.toLatin1().constData());
    scu_->setPeerPort(Uint16(archive_.port));
    scu_->setConnectionTimeout(archive_.timeoutSeconds);
    scu_->setACSETimeout(Uint32(archive_.timeoutSeconds));
    scu_->setDIMSETimeout(Uint32(archive_.timeoutSeconds));
    scu_->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    OFList<OFString> syntaxes;
    syntaxes.push_back(kJpegBaselineTransferSyntax);
    scu_->addPresentationContext(kVlPhotographicImageStorage, syntaxes);
    OFCondition status = scu_->initNetwork();
    if (status.good())
        status = scu_->negotiateAssociation();
    if (status.bad()) {
        error = QStringLiteral("아카이브 %1에 연결할 수 없습니다: %2").arg(archive_.text(), conditionText(status));
        scu_.reset();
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
    if ((!scu_ || !scu_->isConnected()) && !associate(error))
        return false;
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(kVlPhotographicImageStorage, kJpegBaselineTransferSyntax);
    Uint16 status = 0;
    const OFCondition sent = scu_->sendSTORERequest(context, OFFilename(), object.file().getDataset(), status);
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

bool DicomStoreSender::finish(QString& error)
{
    Q_UNUSED(error);
    if (scu_ && scu_->isConnected())
        scu_->releaseAssociation();
    scu_.reset();
    return true;
}

void DicomStoreSender::drop()
{
    if (scu_ && scu_->isConnected())
        scu_->abortAssociation();
    scu_.reset();
}

} // namespace ortivue
