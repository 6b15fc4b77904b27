#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

// The 27 department entries: a two-digit department number, a point and the name.
// Position 26 is dentistry, number 55; elsewhere the number equals the position.
QStringList Dept_Init();
QStringList institutionKindList();
QStringList treatmentRoomList();

// The list position a stored "NN.name" value selects: its leading number, except
// that department 55 is the last entry; an empty or unreadable value selects 0.
int listPositionOf(const QString& storedValue, int entryCount);

} // namespace ortivue
