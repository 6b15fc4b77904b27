#pragma once

#include "records/VisitDicomExport.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ortivue {

class Workstation;

// "DICOM 전송": sends the filed pictures of a visit to the clinic's archive named in the
// settings. More than a few pictures show a progress dialog that can stop the sending; every
// failure is told per picture, and the user may send again only what failed. Returns the
// number of pictures that reached the archive. With `onlyFiles`, only the visit's pictures
// of those file names are sent. `recordSent` hears of every picture the archive took.
// `adjusted` gives the derived series of adjusted pictures when the settings ask for it.
int sendVisitToArchive(Workstation& workstation, QWidget* parent, const QString& chartNo, const QString& ymd,
                       const DicomSentRecorder& recordSent, const QStringList& onlyFiles = {},
                       AdjustedRendering* adjusted = nullptr);

} // namespace ortivue
