#pragma once

#include "platform/db/DbError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ortivue {

class Workstation;

// The entries of the three waiting-list filters. Each begins with a two-digit number, which
// is what the filter compares; position 0 means no filter.
QStringList waitingDepartmentEntries(Workstation& workstation);
QStringList waitingRoomEntries();
QStringList waitingStateEntries();
// The number an entry begins with; 0 when it begins with none.
int waitingEntryNumber(const QString& entry);

// The chosen filters as numbers; 0 for no filter.
struct WaitingFilters {
    int department = 0;
    int room = 0;
    int state = 0;
};

// One waiting patient as the grid shows it: name (with "(신)" for a new patient), department,
// room, further number, time, registration number, chart number, and the database it came from.
using WaitingRow = std::array<QString, 8>;

// Reads the day's waiting list from the clinic's yearly waiting-list databases, which this
// program never writes: one query with a single setup store; one in the department's
// database when a department is chosen; otherwise one per distinct database of the stores.
class WaitingListReader {
public:
    using RowSink = std::function<void(const WaitingRow&)>;
    // Told the running count of rows after each query.
    using QueryDone = std::function<void(int rowsSoFar)>;

    explicit WaitingListReader(Workstation& workstation);

    // The databases to read, in order, for `year` and the chosen department.
    QStringList locations(int year, int department);

    // Reads every database in turn. Stops at the first that cannot be opened or queried:
    // false, with `error`; the rows given so far stand.
    bool read(const QDate& day, const WaitingFilters& filters, const RowSink& sink, const QueryDone& queryDone,
              DbError& error);

private:
    Workstation& workstation_;
};

// The registration number shown "######-#######"; "0" when the column is null.
QString formatRegistrationNumber(const QVariant& value);

} // namespace ortivue
