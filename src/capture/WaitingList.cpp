/*
 * Builds the waiting-list filter entries and reads the day's waiting patients into eight-column
 * rows. locations decides which list databases a read covers, from the number of setup stores and
 * the chosen department. read then runs the same parameterised query in each database in that
 * order and hands every row to the sink as it arrives.
 */
#include "capture/WaitingList.h"

#include "workstation/Class_Setup.h"
#include "workstation/DepartmentLists.h"
#include "workstation/Workstation.h"
#include "platform/db/DbEngine.h"

#include <QSqlQuery>

namespace ortivue {

namespace {

QString cellText(const QVariant& value)
{
    // Null columns become an empty cell, and every value is trimmed.
    return value.isNull() ? QString() : value.toString().trimmed();
}

int storeDepartment(Class_Setup* store)
{
    // A missing store counts as department 0.
    return store ? waitingEntryNumber(store->Setup(12)) : 0;
}

} // namespace

QStringList waitingDepartmentEntries(Workstation& workstation)
{
    // With fewer than two stores the entries are Dept_Init's own. Otherwise Dept_Init's first
    // entry, the no-filter one, is followed by one entry per store, left empty where the store is
    // missing.
    if (workstation.globals.Setup_Count < 2)
        return Dept_Init();
    QStringList entries{Dept_Init().first()};
    for (int i = 1; i <= workstation.globals.Setup_Count && i <= Workstation::kMaxStores; ++i)
        entries << (workstation.SetupStores[i] ? workstation.SetupStores[i]->Setup(12) : QString());
    return entries;
}

QStringList waitingRoomEntries()
{
    QStringList entries{QStringLiteral("00.모든진료실.")};
    for (int room = 1; room <= 9; ++room)
        entries << QStringLiteral("%1.제 %2진료실").arg(room, 2, 10, QLatin1Char('0')).arg(room);
    entries << QStringLiteral("10.제10진료실");
    return entries;
}

QStringList waitingStateEntries()
{
    return {QStringLiteral("00.모든상태"), QStringLiteral("01.접수"), QStringLiteral("02.보류"),
            QStringLiteral("03.검사지시"), QStringLiteral("04.검사완료"), QStringLiteral("09.진료완료")};
}

int waitingEntryNumber(const QString& entry)
{
    bool ok = false;
    // Only the first two characters count: "03.검사지시" gives 3, while a start such as "1." fails to
    // parse and gives 0.
    const int number = entry.left(2).toInt(&ok);
    return ok ? number : 0;
}

QString formatRegistrationNumber(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("0");
    const QString digits = value.toString().trimmed();
    if (digits.size() <= 6)
        return digits;
    // For example, the thirteen digits "1234567890123" become "123456-7890123"; six or fewer
    // digits are shown as they are.
    return digits.left(6) + u'-' + digits.mid(6);
}

WaitingListReader::WaitingListReader(Workstation& workstation)
    : workstation_(workstation)
{
}

QStringList WaitingListReader::locations(int year, int department)
{
    const int storeCount = workstation_.globals.Setup_Count;
    if (storeCount < 2)
        return {workstation_.List_Db_Path(year, 0)};
    if (department > 0)
        return {workstation_.List_Db_Path(year, department)};
    // Stores that share one waiting-list database read it once.
    QStringList locations{workstation_.List_Db_Path(year, storeDepartment(workstation_.SetupStores[1].get()))};
    QStringList seen;
    if (workstation_.SetupStores[1])
        seen << workstation_.SetupStores[1]->Path_List().trimmed().toLower();
    for (int n = 2; n <= storeCount && n <= Workstation::kMaxStores; ++n) {
        Class_Setup* store = workstation_.SetupStores[n].get();
        if (!store)
            continue;
        // Stores are compared by list path, trimmed and lowercased, so paths that differ only in
        // case or surrounding spaces count as one database.
        const QString listPath = store->Path_List().trimmed().toLower();
        if (seen.contains(listPath))
            continue;
        seen << listPath;
        locations << workstation_.List_Db_Path(year, storeDepartment(store));
    }
    return locations;
}

bool WaitingListReader::read(const QDate& day, const WaitingFilters& filters, const RowSink& sink,
                             const QueryDone& queryDone, DbError& error)
{
    error.clear();
    const bool oneStore = workstation_.globals.Setup_Count < 2;
    QString sql = QStringLiteral("select nw, Nm, gb2, gb5, gb4, Tme, Id, Code from list where ymd = ?");
    QVariantList values{day.toString(QStringLiteral("yyyyMMdd"))};
    if (filters.state > 0) {
        sql += QStringLiteral(" and sw1 = ?");
        values << filters.state;
    }
    if (filters.room > 0) {
        sql += QStringLiteral(" and gb5 = ?");
        values << filters.room;
    }
    // With several stores the department picks the database instead, so gb2 is filtered only when
    // there is a single store.
    if (oneStore && filters.department > 0) {
        sql += QStringLiteral(" and gb2 = ?");
        values << filters.department;
    }
    sql += QStringLiteral(" order by gb2 desc, Tme asc");

    // The count runs across all databases, so queryDone gets the total so far rather than one
    // query's rows; the sort order holds only within each database.
    int count = 0;
    const QStringList databases = locations(day.year(), filters.department);
    for (const QString& location : databases) {
        // The clinic's list is only read: no table of ours is made in it.
        auto connection = workstation_.db().open(location, DbAccess::ReadOnly, DbTables::None, error);
        if (!connection)
            return false;
        QSqlQuery query;
        if (!connection->exec(query, sql, values, error))
            return false;
        const QString shownLocation = DbEngine::resolvedLocation(location);
        while (query.next()) {
            ++count;
            WaitingRow row;
            const QVariant isNew = query.value(0);
            const QVariant name = query.value(1);
            // The name cell stays empty unless both columns have a value; nw equal to -1 marks a
            // new patient.
            if (!isNew.isNull() && !name.isNull())
                row[0] = (isNew.toInt() == -1 ? QStringLiteral("(신)") : QString()) + cellText(name);
            row[1] = cellText(query.value(2));
            row[2] = cellText(query.value(3));
            row[3] = cellText(query.value(4));
            row[4] = cellText(query.value(5));
            row[5] = formatRegistrationNumber(query.value(6));
            row[6] = cellText(query.value(7));
            row[7] = shownLocation; // the file or database read, not the stored stem and ".mdb"
            if (sink)
                sink(row);
        }
        if (queryDone)
            queryDone(count);
    }
    return true;
}

} // namespace ortivue
