/*
 * Drives a `WatchedScu` through `begin`, one `put` per object, and `finish`, with `drop` as the
 * shared teardown for every association that ends badly. Only the JPEG Baseline photographic
 * context is offered. After a broken connection, `put` reassociates on its own. `silent_` latches
 * when an answer times out, and from then on every `put` fails at once until the next `begin`
 * clears the flag. The one `DicomAnswerWatch` outlives each SCU and is told to forget the
 * connection whenever one ends.
 */
#include "platform/dicom/DicomStoreSender.h"

#include "platform/dicom/DicomLibrary.h"
#include "platform/dicom/DicomObject.h"
#include "platform/dicom/WatchedScu.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <limits>

namespace ortivue {

namespace {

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
    scu_ = std::make_unique<WatchedScu>(archive_, *watch_);
    OFList<OFString> syntaxes;
    syntaxes.push_back(kJpegBaselineTransferSyntax);
    scu_->addPresentationContext(kVlPhotographicImageStorage, syntaxes);
    if (!scu_->connect(error)) {
        // The SCU decides whether the failure was silence. A `begin` that fails this way therefore
        // also blocks the puts after it.
        silent_ = scu_->silent();
        scu_.reset();
        return false;
    }
    // Context ID 0 means the archive accepted no context for this class and syntax.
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
    // No association, or one that has dropped, gets one reconnection attempt per object.
    if ((!scu_ || !scu_->isConnected()) && !associate(error))
        return false;
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(kVlPhotographicImageStorage, kJpegBaselineTransferSyntax);
    Uint16 status = 0;
    DcmDataset* dataset = object.file().getDataset();
    // Example: a 1310720-byte dataset adds 1310720 x 1000 / 131072 = 10000 ms to the archive's own
    // timeout.
    const qint64 travel = qint64(dataset->getLength(EXS_JPEGProcess1)) * 1000 / kSlowestLinkBytesPerSecond;
    const int deadline =
        int(std::min<qint64>(archive_.timeoutSeconds * 1000 + travel, std::numeric_limits<int>::max()));
    OFCondition sent;
    if (scu_->timedOut(deadline, sent,
                       [&] { return scu_->sendSTORERequest(context, OFFilename(), dataset, status); })) {
        silent_ = true;
        error = scu_->noAnswer();
        drop();
        return false;
    }
    if (sent.bad()) {
        error = QStringLiteral("보내는 중 연결이 끊겼습니다: %1").arg(WatchedScu::conditionText(sent));
        drop();
        return false;
    }
    // 0000 is success and Bxxx a warning: the archive holds the object either way.
    if (status != 0 && (status & 0xF000) != 0xB000) {
        // The status is printed as four upper-case hex digits, so 0xc001 shows as C001.
        error = QStringLiteral("아카이브가 저장을 거절했습니다 (상태 %1).")
                    .arg(QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper());
        return false;
    }
    return true;
}

bool DicomStoreSender::finish(QString& error)
{
    Q_UNUSED(error);
    // Ends the association with `true`, where `drop` passes `false`. Always reports success.
    if (scu_)
        scu_->end(true);
    scu_.reset();
    watch_->forgetConnection();
    return true;
}

void DicomStoreSender::drop()
{
    if (scu_)
        scu_->end(false);
    scu_.reset();
    watch_->forgetConnection();
}

} // namespace ortivue
