/*
 * Runs the visit export from the command line. It checks the arguments, picks an archive or a
 * folder as destination, exports every picture of the visit in one pass and prints the result.
 * Argument and setup errors return 2 before anything is read. A visit that cannot be read or has
 * no pictures returns 1, as does any picture that failed or was not recorded.
 */
#include "records/ExportDicomCommand.h"

#include "platform/dicom/DicomFolderWriter.h"
#include "platform/dicom/DicomStoreSender.h"
#include "platform/dicom/DicomUid.h"
#include "records/DicomSettings.h"
#include "records/PictureFileName.h"
#include "workstation/Workstation.h"

#include <QDate>
#include <QTextStream>

#include <memory>

namespace ortivue {

int exportDicomCommand(Workstation& workstation, const QString& chartNo, const QString& ymd, const QString& to,
                       const DicomSentRecorder& recordSent, QTextStream& out, QTextStream& err,
                       AdjustedRendering* adjusted)
{
    if (chartNo.trimmed().isEmpty() || !isSafeFileComponent(chartNo.trimmed())) {
        err << "ortivue: 챠트번호가 올바르지 않습니다: " << chartNo << '\n';
        return 2;
    }
    // A real calendar date is required, not just eight digits.
    if (!QDate::fromString(ymd, QStringLiteral("yyyyMMdd")).isValid()) {
        err << "ortivue: 날짜는 YYYYMMDD 형식이어야 합니다: " << ymd << '\n';
        return 2;
    }
    if (to.isEmpty()) {
        err << "ortivue: --to DIR 또는 --to AE@HOST:PORT 가 필요합니다.\n";
        return 2;
    }
    const DicomExportPlaces places = dicomExportPlaces(workstation);
    if (const QString problem = dicomUidRootProblem(places.uidRoot); !problem.isEmpty()) {
        err << "ortivue: " << problem << '\n';
        return 2;
    }

    std::unique_ptr<DicomDestination> destination;
    DicomArchive archive = dicomArchiveFromSetup(workstation);
    // A `to` holding '@' that does not parse as AE@HOST:PORT is written to as a folder of that
    // name.
    const bool toArchive = to.contains(u'@') && parseDicomArchive(to, archive);
    if (toArchive)
        destination = std::make_unique<DicomStoreSender>(archive);
    else
        destination = std::make_unique<DicomFolderWriter>(to);

    VisitDicomExport exporter(workstation.db(), places);
    exporter.setAdjustedRendering(adjusted);
    QList<VisitPicture> pictures;
    QString error;
    if (!exporter.visitPictures(chartNo, ymd, pictures, error)) {
        err << "ortivue: 화상정보를 읽을 수 없습니다: " << error << '\n';
        return 1;
    }
    if (pictures.isEmpty()) {
        err << "ortivue: " << chartNo << ' ' << ymd << " 방문에 그림이 없습니다.\n";
        return 1;
    }
    // No progress callback is given, so nothing can cancel the export here.
    const DicomExportReport report = exporter.exportPictures(chartNo, ymd, pictures, *destination);
    for (const QString& line : report.failureLines())
        err << "ortivue: " << line << '\n';
    out << report.sentCount() << '/' << report.pictures.size() << " 그림을 " << destination->name()
        << "(으)로 보냈습니다.\n";
    // The last argument tells the recorder whether the destination was an archive.
    const QString unrecorded = recordSent ? recordSent(chartNo, report, destination->name(), toArchive) : QString();
    if (!unrecorded.isEmpty())
        err << "ortivue: " << unrecorded << '\n';
    return report.complete() && unrecorded.isEmpty() ? 0 : 1;
}

} // namespace ortivue
