/*
 * Fixed pick lists of "NN.name" entries for departments, institution kinds and treatment rooms.
 * listPositionOf maps a stored entry back to its list position by its two leading characters only,
 * so the name part never affects the choice.
 */
#include "workstation/DepartmentLists.h"

namespace ortivue {

QStringList Dept_Init()
{
    return {
        QStringLiteral("00.모든과."),     QStringLiteral("01.내  과"),     QStringLiteral("02.신경과"),
        QStringLiteral("03.정신과"),      QStringLiteral("04.일반외과"),   QStringLiteral("05.정형외과"),
        QStringLiteral("06.신경외과"),    QStringLiteral("07.흉부외과"),   QStringLiteral("08.성형외과"),
        QStringLiteral("09.마취과"),      QStringLiteral("10.산부인과"),   QStringLiteral("11.소아과"),
        QStringLiteral("12.안  과"),      QStringLiteral("13.이비인후과"), QStringLiteral("14.피부과"),
        QStringLiteral("15.비뇨기과"),    QStringLiteral("16.진단방사선과"), QStringLiteral("17.치료방사선과"),
        QStringLiteral("18.해부병리과"),  QStringLiteral("19.임상병리과"), QStringLiteral("20.결핵과"),
        QStringLiteral("21.재활의학과"),  QStringLiteral("22.핵의학과"),   QStringLiteral("23.가정의학과"),
        QStringLiteral("24.응급의학과"),  QStringLiteral("25.산업의학과"), QStringLiteral("55.치  과"),
    };
}

QStringList institutionKindList()
{
    return {
        QStringLiteral("00."),
        QStringLiteral("01.3차진료기관"),
        QStringLiteral("02.종합병원"),
        QStringLiteral("03.병원"),
        QStringLiteral("04.의원(보호1차진료기관)"),
        QStringLiteral("05.의원(보호2차진료기관)"),
    };
}

QStringList treatmentRoomList()
{
    QStringList rooms{QStringLiteral("00.구분없음.")};
    // Rooms 1 to 5 become "01.제1진료실" to "05.제5진료실": the first number is padded to two digits, the
    // second is not.
    for (int room = 1; room <= 5; ++room)
        rooms << QStringLiteral("%1.제%2진료실").arg(room, 2, 10, QLatin1Char('0')).arg(room);
    return rooms;
}

// Examples: " 05.정형외과" trims to "05.정형외과", reads 5 and selects position 5. "55.치  과" selects 26
// when the list has at least 27 entries. "7x" fails toInt and selects 0, and so does 99 in a
// 27-entry list.
int listPositionOf(const QString& storedValue, int entryCount)
{
    bool ok = false;
    const int number = storedValue.trimmed().left(2).toInt(&ok);
    if (!ok)
        return 0;
    if (number == 55)
        return 26 < entryCount ? 26 : 0;
    return number >= 0 && number < entryCount ? number : 0;
}

} // namespace ortivue
