#pragma once

#include "records/VisitDicomExport.h"

#include <QString>

namespace ortivue {

class Workstation;

// Audit lines of the actions that hand pictures on without changing them.
namespace ActionAudit {

// Records one line per picture that reached an archive ("dicom-send") or a folder
// ("export"), each with the hash of the file that was sent.
DicomSentRecorder dicomSent(Workstation& workstation);

// Records a print or an export of printed pages (a PDF) of a patient's pictures; `what`
// names the pages ("report", "board" ...). Returns a Korean problem, empty when recorded.
QString printed(Workstation& workstation, const QString& action, const QString& chartNo, const QString& what);

} // namespace ActionAudit

} // namespace ortivue
