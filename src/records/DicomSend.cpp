/*
 * Sends a visit's filed pictures to the clinic's archive from the user interface and tells every
 * outcome through the workstation's asker. It checks the chosen visit and the archive settings,
 * then lists the visit's pictures through VisitDicomExport. It then loops: each pass sends the
 * current list through a new DicomStoreSender and hands the report to the recorder. A pass ends
 * the loop on a complete report; otherwise the user is asked whether to retry only the failed
 * pictures.
 */
#include "records/DicomSend.h"

#include "platform/ask/Asker.h"
#include "platform/dicom/DicomStoreSender.h"
#include "platform/dicom/DicomUid.h"
#include "records/DicomSettings.h"
#include "records/VisitDicomExport.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <memory>

namespace ortivue {

namespace {

// Compared with each pass's list, so a retry of three or fewer pictures shows no dialog.
constexpr int kPicturesWithoutProgress = 3;
const QString kTitle = QStringLiteral("DICOM 전송");

} // namespace

int sendVisitToArchive(Workstation& workstation, QWidget* parent, const QString& chartNo, const QString& ymd,
                       const DicomSentRecorder& recordSent, const QStringList& onlyFiles, AdjustedRendering* adjusted)
{
    Asker& asker = workstation.asker();
    if (chartNo.trimmed().isEmpty() || ymd.trimmed().isEmpty()) {
        asker.tell(QStringLiteral("전송할 환자와 날짜를 먼저 선택하세요."), kTitle, AskIcon::Information);
        return 0;
    }
    const DicomArchive archive = dicomArchiveFromSetup(workstation);
    const DicomExportPlaces places = dicomExportPlaces(workstation);
    // The archive's own problem is told before the UID root's, and only one of them is shown.
    QString problem = archive.problem();
    if (problem.isEmpty())
        problem = dicomUidRootProblem(places.uidRoot);
    if (!problem.isEmpty()) {
        asker.tell(problem + QStringLiteral("\n기본설정 → 사용자 등록에서 DICOM 아카이브를 설정하세요."), kTitle,
                   AskIcon::Warning);
        return 0;
    }

    VisitDicomExport exporter(workstation.db(), places);
    exporter.setAdjustedRendering(adjusted);
    QList<VisitPicture> pictures;
    QString error;
    if (!exporter.visitPictures(chartNo, ymd, pictures, error)) {
        asker.tell(QStringLiteral("화상정보를 읽을 수 없습니다.\n") + error, kTitle, AskIcon::Critical);
        return 0;
    }
    if (!onlyFiles.isEmpty())
        pictures.removeIf([&onlyFiles](const VisitPicture& picture) { return !onlyFiles.contains(picture.fileName); });
    if (pictures.isEmpty()) {
        asker.tell(QStringLiteral("이 날짜에는 전송할 그림이 없습니다."), kTitle, AskIcon::Information);
        return 0;
    }

    int sent = 0;
    const int total = int(pictures.size());
    for (;;) {
        std::unique_ptr<QProgressDialog> progress;
        if (pictures.size() > kPicturesWithoutProgress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("그림을 아카이브로 보내는 중입니다..."),
                                                         QStringLiteral("취  소"), 0, int(pictures.size()), parent);
            progress->setWindowTitle(kTitle);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setValue(0);
        }
        DicomStoreSender sender(archive);
        const DicomExportReport report =
            exporter.exportPictures(chartNo, ymd, pictures, sender, [&progress](int done, int) {
                if (!progress)
                    return true;
                progress->setValue(done);
                QCoreApplication::processEvents();
                return !progress->wasCanceled();
            });
        progress.reset();
        sent += report.sentCount();
        // The recorder hears each pass's report on its own, so pictures that arrive on a retry are
        // recorded too; whatever it could not record is told as a warning.
        if (const QString unrecorded = recordSent ? recordSent(chartNo, report, archive.text(), true) : QString();
            !unrecorded.isEmpty())
            asker.tell(unrecorded, kTitle, AskIcon::Warning);
        if (report.complete()) {
            asker.tell(QStringLiteral("%1장의 그림을 %2(으)로 보냈습니다.").arg(sent).arg(archive.text()), kTitle,
                       AskIcon::Information);
            return sent;
        }
        const QString failures = report.failureLines().join(u'\n');
        // `sent` adds up over passes while `total` stays the first list's size. Example: 10
        // pictures, 7 sent, then 2 of the 3 retried arrive: sent is 9 and the question says 1 of
        // 10 failed.
        const AskAnswer answer = asker.ask(
            Question{QStringLiteral("%1장 중 %2장을 보내지 못했습니다.\n\n%3\n\n보내지 못한 그림만 다시 보낼까요?")
                         .arg(total)
                         .arg(total - sent)
                         .arg(failures),
                     kTitle, AskIcon::Warning, AskButtons::RetryCancel, AskAnswer::Retry});
        if (answer != AskAnswer::Retry)
            return sent;
        // Cancelled pictures carry an error and so are offered again with the failed ones.
        pictures = report.failedPictures();
    }
}

} // namespace ortivue
