#include "records/DicomSettings.h"

#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

namespace ortivue {

DicomExportPlaces dicomExportPlaces(Workstation& workstation)
{
    const Class_Setup& setup = workstation.currentSetup();
    return DicomExportPlaces{setup.Path_ChartGrp(), setup.Path_Person(), setup.Setup(40),
                             setup.Setup(DicomSetupCode::UidRoot), setup.Setup(6)};
}

DicomArchive dicomArchiveFromSetup(Workstation& workstation)
{
    const Class_Setup& setup = workstation.currentSetup();
    DicomArchive archive;
    archive.calledAeTitle = setup.Setup(DicomSetupCode::ArchiveAeTitle);
    archive.host = setup.Setup(DicomSetupCode::ArchiveHost);
    bool ok = false;
    const int port = setup.Setup(DicomSetupCode::ArchivePort).toInt(&ok);
    archive.port = ok ? port : 0;
    if (const QString own = setup.Setup(DicomSetupCode::OwnAeTitle); !own.isEmpty())
        archive.callingAeTitle = own;
    return archive;
}

} // namespace ortivue
