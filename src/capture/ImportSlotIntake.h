#pragma once

#include "capture/ImportFolderWatch.h"

namespace ortivue {

class CaptureSlots;
class Workstation;

// Decides about one complete file of the import folder for the capture window: a JPEG,
// PNG, BMP or DICOM picture goes into the first free capture slot as "DICOM 열기" puts a
// file in (a DICOM file of another patient only when the user agrees); with every capture
// slot full the file waits. A file that is not a regular file, cannot be read or decoded,
// or whose other patient the user declined, is refused with the reason in Korean.
ImportDecision decideSlotImport(Workstation& workstation, CaptureSlots& captureSlots, const QString& path);

} // namespace ortivue
