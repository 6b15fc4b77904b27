#pragma once

#include <QString>

namespace ortivue {

class CaptureSlots;
class Workstation;
struct DicomPatient;

// Asks whether a DICOM file of another patient than the capture window's may go in; true at
// once when the patient is the same or no patient is current.
bool dicomPatientAgreed(Workstation& workstation, const DicomPatient& patient);

// Opens a DICOM file from a sensor or another clinic into the first free capture slot; it is
// filed later as JPEG like any picture. A file whose patient is not the capture window's
// patient is told first and goes in only when the user agrees. Every failure is told.
// Returns the slot, or 0 when nothing was put in.
int importDicomIntoSlot(Workstation& workstation, CaptureSlots& captureSlots, const QString& path);

} // namespace ortivue
