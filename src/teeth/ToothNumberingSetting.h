#pragma once

#include "teeth/ToothNumber.h"

namespace ortivue {

class Workstation;

// How this clinic reads tooth numbers: "Teeth/Numbering" of ini/capture.ini, "Universal" for
// clinics that count 1-32 and A-T, anything else FDI. Storage is FDI either way.
ToothNumber::Numbering toothNumbering(const Workstation& workstation);

// "치아 11, 46" (or in Universal numbers) for labels and reports; empty without teeth.
QString teethCaption(const QList<int>& teeth, ToothNumber::Numbering numbering);

} // namespace ortivue
