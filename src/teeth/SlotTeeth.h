#pragma once

#include <QList>
#include <QString>

namespace ortivue {

class Workstation;

// Gives a capture slot its teeth. A slot that holds a filed picture has its tags changed in
// the register at once (with their audit line); an unfiled picture keeps them in the slot
// until it is filed. False with a Korean `problem` when a number is refused or the register
// could not take the change; the slot then keeps its former teeth.
bool setSlotTeeth(Workstation& workstation, int slot, const QList<int>& teeth, QString& problem);

} // namespace ortivue
