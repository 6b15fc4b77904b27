#pragma once

#include <QString>

namespace ortivue {

class CaptureSlotAccess;
class Workstation;

// Loads one visit of a patient into the capture window for editing: the window is cleared,
// the patient becomes its patient, and the visit's pictures fill slots 1 to 20 by picture
// number, each with its register data. The pictures are decoded in parallel and arrive in
// their slots as each is ready. A picture whose file cannot be read leaves its slot empty
// while the slot's data is set; a register that cannot be read is reported.
void loadVisitForEditing(Workstation& workstation, CaptureSlotAccess& captureSlots, const QString& chartNo,
                         const QString& name, const QString& ymd);

} // namespace ortivue
