/*
 * Runs a DCMTK storage service on a thread of its own for the life of one receiver. The
 * constructor configures the service, `start` opens the port on the caller's thread and hands
 * `acceptAssociations` to the new thread, and `stop` raises a flag that the service checks between
 * one-second connection waits and after each association, then joins the thread. Every incoming
 * object gets a sequential name in the folder, and every completed store is appended to a list
 * that `received` copies out. Both the naming and the list go through the same mutex.
 */
#include "platform/dicom/DicomMoveReceiver.h"

#include "platform/dicom/DicomLibrary.h"

#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dstorscp.h>

#include <QDir>

#include <atomic>
#include <mutex>

namespace ortivue {

class DicomMoveReceiver::Service : public DcmStorageSCP {
public:
    Service(const QString& senderAeTitle, const QString& folder)
        : sender_(senderAeTitle.toLatin1().constData())
        , folder_(folder)
    {
    }

    // Set by `stop` on the caller's thread and read by DCMTK's stop hooks on the receiving thread,
    // hence atomic.
    std::atomic<bool> stopping{false};

    QStringList received() const
    {
        std::lock_guard lock(mutex_);
        return stored_;
    }

protected:
    // Only the archive this workstation asked may send; any other caller is turned away.
    OFBool checkCallingAETitleAccepted(const OFString& callingAE) override { return callingAE == sender_; }
    // Checked after each one-second connection wait and after each association, so an idle loop
    // ends within about a second of `stop`, and a busy one ends once its association is done.
    OFBool stopAfterConnectionTimeout() override { return stopping.load(); }
    OFBool stopAfterCurrentAssociation() override { return stopping.load(); }

    // Both ways DCMTK names a received object end here, in the folder itself.
    OFCondition generateSTORERequestFilename(const T_DIMSE_C_StoreRQ&, OFString& filename) override
    {
        filename = nextName();
        return EC_Normal;
    }
    OFCondition generateDirAndFilename(OFString& filename, OFString& directoryName, OFString&, OFString&,
                                       DcmDataset*) override
    {
        directoryName = OFString(QFile::encodeName(folder_).constData());
        filename = nextName();
        return EC_Normal;
    }

    void notifyInstanceStored(const OFString& filename, const OFString&, const OFString&, DcmDataset*) const override
    {
        std::lock_guard lock(mutex_);
        stored_ << QFile::decodeName(filename.c_str());
    }

private:
    // The counter counts up from 1 and is padded to at least five digits: the third object is
    // 00003.dcm, and past 99999 the name grows wider.
    OFString nextName()
    {
        std::lock_guard lock(mutex_);
        const QString name = QDir(folder_).filePath(QStringLiteral("%1.dcm").arg(++named_, 5, 10, QLatin1Char('0')));
        return OFString(QFile::encodeName(name).constData());
    }

    OFString sender_;
    QString folder_;
    mutable std::mutex mutex_;
    // Mutable because `notifyInstanceStored` is a const override but must still record the name.
    mutable QStringList stored_;
    int named_ = 0;
};

DicomMoveReceiver::DicomMoveReceiver(const QString& aeTitle, int port, const QString& senderAeTitle,
                                     const QString& folder)
    : service_(std::make_unique<Service>(senderAeTitle, folder))
    , port_(port)
{
    prepareDicomLibrary();
    service_->setAETitle(aeTitle.toLatin1().constData());
    service_->setPort(Uint16(port));
    // Waits for a caller a second at a time, so a stop is noticed soon.
    service_->setConnectionBlockingMode(DUL_NOBLOCK);
    service_->setConnectionTimeout(1);
    // Ten seconds for association negotiation and thirty for each DIMSE message once a caller is
    // connected.
    service_->setACSETimeout(10);
    service_->setDIMSETimeout(30);
    // Every storage SOP class in DCMTK's short SCU list is offered with the same four transfer
    // syntaxes: JPEG process 1, lossless JPEG process 14 SV1, and explicit and implicit little
    // endian.
    OFList<OFString> syntaxes;
    for (const char* syntax : {UID_JPEGProcess1TransferSyntax, UID_JPEGProcess14SV1TransferSyntax,
                               UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax})
        syntaxes.push_back(syntax);
    for (int i = 0; i < numberOfDcmShortSCUStorageSOPClassUIDs; ++i)
        service_->addPresentationContext(dcmShortSCUStorageSOPClassUIDs[i], syntaxes);
    service_->setOutputDirectory(QFile::encodeName(folder).constData());
}

DicomMoveReceiver::~DicomMoveReceiver()
{
    stop();
}

bool DicomMoveReceiver::start(QString& error)
{
    // Opening the port here, before any thread exists, lets a busy or forbidden port be reported
    // straight to the caller.
    const OFCondition opened = service_->openListenPort();
    if (opened.bad()) {
        error = QStringLiteral("받을 포트 %1을(를) 열 수 없습니다: %2").arg(port_).arg(QString::fromLocal8Bit(opened.text()));
        return false;
    }
    // The thread captures `this`, and the destructor's `stop` joins it before `service_` is
    // destroyed.
    thread_ = std::thread([this] { service_->acceptAssociations(); });
    return true;
}

void DicomMoveReceiver::stop()
{
    // If no thread was started this only sets the flag. A second `stop`, or the destructor's after
    // an explicit one, finds nothing joinable and does nothing more.
    service_->stopping = true;
    if (thread_.joinable())
        thread_.join();
}

QStringList DicomMoveReceiver::received() const
{
    return service_->received();
}

} // namespace ortivue
