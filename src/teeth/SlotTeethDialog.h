#pragma once

class QWidget;

namespace ortivue {

class Workstation;

// Opens the tooth chart on a capture slot's teeth and gives the slot what the user accepts;
// a refusal or a register failure is told in Korean. True when the slot's teeth changed.
bool chooseSlotTeeth(Workstation& workstation, int slot, QWidget* parent);

} // namespace ortivue
