#pragma once

#include "capture/WaitingList.h"
#include "records/DicomSettings.h"

#include <QFuture>

namespace ortivue {

// A worklist read away from the window's thread: the rows, or why there are none.
struct WorklistAnswer {
    QList<WaitingRow> rows;
    QString error;
};

// The waiting grid's headings: the list database's columns, or what a worklist fills into
// the same eight places (procedure, station, modality, accession number instead of
// department, room, further number, registration number).
QStringList waitingListHeadings(bool fromWorklist);

// A worklist's steps as waiting rows; the last column names the archive they came from.
QList<WaitingRow> waitingRowsOfWorklist(const QList<WorklistEntry>& entries, const QString& archiveText);

// Asks the worklist on a thread of its own, so a slow or silent archive never holds the
// window; the answer is whole or empty.
QFuture<WorklistAnswer> readWorklistInBackground(const WaitingListSource& source, const QDate& day);

} // namespace ortivue
