/*
 * Lets the waiting grid show worklist steps in the same eight columns as the list database: their
 * headings, the conversion of steps into rows, and a query run off the window's thread.
 */
#include "capture/WorklistWaitingList.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ortivue {

QStringList waitingListHeadings(bool fromWorklist)
{
    if (fromWorklist)
        return {QStringLiteral("Name"), QStringLiteral("검사"), QStringLiteral("장비"), QStringLiteral("종류"),
                QStringLiteral("Time"), QStringLiteral("접수번호"), QStringLiteral("챠트번호"), QStringLiteral("DB")};
    return {QStringLiteral("Name"), QStringLiteral("과"), QStringLiteral("진료실"), QStringLiteral("구분"),
            QStringLiteral("Time"), QStringLiteral("주민번호"), QStringLiteral("챠트번호"), QStringLiteral("DB")};
}

QList<WaitingRow> waitingRowsOfWorklist(const QList<WorklistEntry>& entries, const QString& archiveText)
{
    QList<WaitingRow> rows;
    rows.reserve(entries.size());
    for (const WorklistEntry& entry : entries)
        rows << WaitingRow{entry.patientName, entry.procedure, entry.station, entry.modality,
                           entry.time, entry.accessionNo, entry.chartNo, archiveText};
    return rows;
}

QFuture<WorklistAnswer> readWorklistInBackground(const WaitingListSource& source, const QDate& day)
{
    // The source and the day are copied into the task, so the caller's objects may change while it
    // runs.
    return QtConcurrent::run([source, day] {
        WorklistAnswer answer;
        // A source that already carries a problem is never queried; its text becomes the answer's
        // error.
        if (!source.problem.isEmpty()) {
            answer.error = source.problem;
            return answer;
        }
        QList<WorklistEntry> entries;
        // When the query fails, rows stay empty and the error is whatever queryWorklist wrote.
        if (queryWorklist(source.archive, day, source.filter, entries, answer.error))
            answer.rows = waitingRowsOfWorklist(entries, source.archive.text());
        return answer;
    });
}

} // namespace ortivue
