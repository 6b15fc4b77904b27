#pragma once

#include "platform/dicom/DicomArchive.h"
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

// The export's places from the current setup store.
DicomExportPlaces dicomExportPlaces(Workstation& workstation);
// The archive the settings name; its problem() tells what is missing. Its answer deadline
// is the key AnswerSeconds in section [Dicom] of ini/capture.ini (10 s when unset).
DicomArchive dicomArchiveFromSetup(Workstation& workstation);

} // namespace ortivue
