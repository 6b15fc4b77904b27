/*
 * Builds the DICOM settings used by the records code from the workstation's current setup store
 * and from ini/capture.ini, which each function opens anew. The export places and the archive come
 * from setup codes. Retrieval and the waiting list add ini keys and station settings on top.
 * waitingListSourceFromSetup starts from dicomArchiveFromSetup, so a separate worklist provider
 * keeps the clinic archive's calling AE title and deadline.
 */
#include "records/DicomSettings.h"

#include "workstation/Class_Setup.h"
#include "workstation/StationSettings.h"
#include "workstation/Workstation.h"

#include <QSettings>

#include <algorithm>

namespace ortivue {

DicomExportPlaces dicomExportPlaces(Workstation& workstation)
{
    const Class_Setup& setup = workstation.currentSetup();
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    // Aggregate initialization by position: these values must follow the member order of
    // DicomExportPlaces.
    return DicomExportPlaces{setup.Path_ChartGrp(), setup.Path_Person(), setup.Setup(40),
                             setup.Setup(DicomSetupCode::UidRoot), setup.Setup(6),
                             settings.value(QStringLiteral("Dicom/SendAdjusted"), false).toBool()};
}

DicomArchive dicomArchiveFromSetup(Workstation& workstation)
{
    const Class_Setup& setup = workstation.currentSetup();
    DicomArchive archive;
    archive.calledAeTitle = setup.Setup(DicomSetupCode::ArchiveAeTitle);
    archive.host = setup.Setup(DicomSetupCode::ArchiveHost);
    bool ok = false;
    const int port = setup.Setup(DicomSetupCode::ArchivePort).toInt(&ok);
    // A missing or non-numeric port becomes 0.
    archive.port = ok ? port : 0;
    // An empty own AE title keeps the archive's default calling title.
    if (const QString own = setup.Setup(DicomSetupCode::OwnAeTitle); !own.isEmpty())
        archive.callingAeTitle = own;
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    const int seconds = settings.value(QStringLiteral("Dicom/AnswerSeconds")).toInt(&ok);
    // Zero, negative or non-numeric values keep the default; larger values are capped at an hour,
    // so 7200 becomes 3600.
    if (ok && seconds > 0)
        archive.timeoutSeconds = std::min(seconds, 3600);
    return archive;
}

StudyRetrieval studyRetrievalFromSetup(Workstation& workstation)
{
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    StudyRetrieval how;
    how.ownPort = StationSettings::read(workstation).ownDicomPort;
    // Move needs a positive own port: " Move " qualifies; any other value, or a port of 0, leaves
    // byMove false.
    how.byMove = how.ownPort > 0 &&
                 settings.value(QStringLiteral("Dicom/Retrieve")).toString().trimmed().compare(u"move", Qt::CaseInsensitive) == 0;
    return how;
}

WaitingListSource waitingListSourceFromSetup(Workstation& workstation)
{
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    WaitingListSource source;
    source.fromWorklist = StationSettings::read(workstation).waitingFromWorklist;
    source.archive = dicomArchiveFromSetup(workstation);
    if (const QString other = settings.value(QStringLiteral("Worklist/Archive")).toString().trimmed(); !other.isEmpty()) {
        DicomArchive provider;
        // Only the called side is replaced. A malformed value leaves the clinic's archive in place
        // and sets problem.
        if (parseDicomArchive(other, provider)) {
            source.archive.calledAeTitle = provider.calledAeTitle;
            source.archive.host = provider.host;
            source.archive.port = provider.port;
        } else {
            source.problem = QStringLiteral("작업 목록 서버 설정(%1)은 \"AE@주소:포트\" 꼴이어야 합니다.").arg(other);
        }
    }
    source.filter.modality = settings.value(QStringLiteral("Worklist/Modality")).toString().trimmed().toUpper();
    source.filter.stationAeTitle = settings.value(QStringLiteral("Worklist/StationAeTitle")).toString().trimmed();
    return source;
}

} // namespace ortivue
