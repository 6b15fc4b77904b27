#pragma once

#include "records/VisitDicomExport.h"

#include <QString>

class QTextStream;

namespace ortivue {

class Workstation;

// --export-dicom CHARTNO YYYYMMDD --to DIR|AE@HOST:PORT: exports a visit for scripts. `to`
// is an archive when it has the form AE@HOST:PORT, else a folder. Writes what was sent to
// `out` and every failure to `err`; returns 0 only when every picture of the visit arrived
// and `recordSent` recorded them. `adjusted` gives the derived series when the settings ask for it.
int exportDicomCommand(Workstation& workstation, const QString& chartNo, const QString& ymd, const QString& to,
                       const DicomSentRecorder& recordSent, QTextStream& out, QTextStream& err,
                       AdjustedRendering* adjusted = nullptr);

} // namespace ortivue
