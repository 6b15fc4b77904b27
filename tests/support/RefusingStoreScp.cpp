/*
 * A DCMTK storage SCP runs on its own thread on a free loopback port from construction to
 * destruction. Tests read its address and how many objects it stored.
 */
#include "support/RefusingStoreScp.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmnet/dstorscp.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace ortivue::test {

class RefusingStoreScp::Scp : public DcmStorageSCP {
public:
    // The listen loop on the SCP thread reads this flag, and the destructor sets it to end that
    // loop.
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0};

protected:
    // An object without Image Comments yields an empty string and is stored like any other. A
    // refused object never reaches the base class, so nothing is written for it.
    Uint16 checkAndProcessSTORERequest(const T_DIMSE_C_StoreRQ& request, DcmFileFormat& file) override
    {
        OFString comments;
        file.getDataset()->findAndGetOFStringArray(DCM_ImageComments, comments);
        if (comments.find("REFUSE") != OFString_npos)
            return STATUS_STORE_Refused_OutOfResources;
        const Uint16 status = DcmStorageSCP::checkAndProcessSTORERequest(request, file);
        if (status == STATUS_Success)
            ++stored;
        return status;
    }
    OFBool stopAfterConnectionTimeout() override { return stop.load(); }
    OFBool stopAfterCurrentAssociation() override { return stop.load(); }
};

RefusingStoreScp::RefusingStoreScp()
    : scp_(std::make_unique<Scp>())
{
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block so
        // that the SCP can bind that same port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    scp_->setPort(Uint16(port_));
    scp_->setAETitle(kAeTitle);
    scp_->setOutputDirectory(QFile::encodeName(folder_.path()).constData());
    // Nonblocking mode with a one-second timeout makes listen() come back to
    // stopAfterConnectionTimeout() each second, so a set stop flag is seen while no association is
    // open.
    scp_->setConnectionBlockingMode(DUL_NOBLOCK);
    scp_->setConnectionTimeout(1);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_JPEGProcess1TransferSyntax);
    scp_->addPresentationContext(UID_VLPhotographicImageStorage, syntaxes);
    thread_ = std::thread([scp = scp_.get()] { scp->listen(); });
}

RefusingStoreScp::~RefusingStoreScp()
{
    scp_->stop = true;
    thread_.join();
}

QString RefusingStoreScp::address() const
{
    return QStringLiteral("%1@127.0.0.1:%2").arg(QString::fromLatin1(kAeTitle)).arg(port_);
}

int RefusingStoreScp::storedCount() const
{
    return scp_->stored.load();
}

} // namespace ortivue::test
