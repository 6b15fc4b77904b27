#pragma once

#include "platform/dicom/DicomArchive.h"
#include "platform/dicom/DicomStudyRetrieve.h"
#include "platform/dicom/DicomWorklistQuery.h"
#include "records/VisitDicomExport.h"

namespace ortivue {

class Workstation;

// Setup codes of the clinic's DICOM archive and of this workstation's DICOM identity.
namespace DicomSetupCode {
inline constexpr int ArchiveAeTitle = 480;
inline constexpr int ArchiveHost = 481;
inline constexpr int ArchivePort = 482;
inline constexpr int OwnAeTitle = 483;
inline constexpr int UidRoot = 484;
} // namespace DicomSetupCode

// The export's places from the current setup store; SendAdjusted=true in section [Dicom] of
// ini/capture.ini also sends adjusted pictures' looks as derived series.
DicomExportPlaces dicomExportPlaces(Workstation& workstation);
// The archive the settings name; its problem() tells what is missing. Its answer deadline
// is the key AnswerSeconds in section [Dicom] of ini/capture.ini (10 s when unset).
DicomArchive dicomArchiveFromSetup(Workstation& workstation);

// How earlier studies come from the archive. Section [Dicom] of ini/capture.ini: OwnPort is
// the port of this workstation's storage service for archives without C-GET (they must know
// the workstation's AE title with this address and port); Retrieve=move uses it always.
StudyRetrieval studyRetrievalFromSetup(Workstation& workstation);

// Where the filing dialog's waiting list comes from. Section [Worklist] of ini/capture.ini:
// Source=worklist asks the archive's modality worklist instead of the year's waiting-list
// database (the default); Archive=AE@HOST:PORT names a worklist provider other than the
// clinic's archive; Modality and StationAeTitle narrow the query.
struct WaitingListSource {
    bool fromWorklist = false;
    DicomArchive archive;
    WorklistFilter filter;
    // Why the worklist cannot be asked (a malformed Archive setting), or empty.
    QString problem;
};
WaitingListSource waitingListSourceFromSetup(Workstation& workstation);

} // namespace ortivue
