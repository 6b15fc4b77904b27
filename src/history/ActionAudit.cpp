/*
 * Records audit lines in the picture history for pictures handed on unchanged. A DICOM send or
 * export gets a recorder callback that writes one line per sent picture. A print gets a direct
 * call. Both return an empty string when recording succeeded.
 */
#include "history/ActionAudit.h"

#include "history/PictureHistory.h"
#include "records/PictureFileName.h"

namespace ortivue::ActionAudit {

DicomSentRecorder dicomSent(Workstation& workstation)
{
    // The workstation is captured by reference, so it must outlive the returned recorder.
    return [&workstation](const QString& chartNo, const DicomExportReport& report, const QString& destination,
                          bool toArchive) {
        PictureHistory history = PictureHistory::of(workstation);
        QList<AuditEntry> lines;
        for (const DicomPictureOutcome& outcome : report.pictures) {
            if (!outcome.sent())
                continue;
            const VisitPicture& picture = outcome.picture;
            // The hash is read from the file now in the picture folder. It fills both hash fields
            // because the picture was not changed. The key joins date, trimmed chart number and
            // picture number with '^'.
            const QString sha256 = contentOfFile(pictureFilePath(history.pictureFolder(), picture.fileName)).sha256;
            lines.append({toArchive ? AuditAction::DicomSend : AuditAction::Export, chartNo.trimmed(),
                          picture.ymd + u'^' + chartNo.trimmed() + u'^' + QString::number(picture.number), sha256,
                          sha256, destination + u' ' + picture.fileName});
        }
        QString problem;
        // All lines of one send are recorded in a single call. On failure the pictures were still
        // sent, and the message says so ahead of the history's problem.
        if (history.recordActions(lines, problem))
            return QString();
        return QStringLiteral("그림은 보냈으나 보낸 기록을 남기지 못하였습니다.\n") + problem;
    };
}

QString printed(Workstation& workstation, const QString& action, const QString& chartNo, const QString& what)
{
    QString problem;
    // The three empty fields leave the picture key and both hashes blank, since a print names no
    // single file.
    if (PictureHistory::of(workstation).recordAction({action, chartNo.trimmed(), {}, {}, {}, what}, problem))
        return {};
    return problem;
}

} // namespace ortivue::ActionAudit
