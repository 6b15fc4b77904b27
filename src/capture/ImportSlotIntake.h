#pragma once

#include "capture/ImportFolderWatch.h"

#include <QSize>

namespace ortivue {

class CaptureSlots;
class Workstation;

// Takes one complete file of the import folder for the capture window: a JPEG, PNG, BMP or
// DICOM picture goes into the first free capture slot as "DICOM 열기" puts a file in, a DICOM
// X-ray with its full-depth original kept and its teeth (a DICOM file of another patient only
// when the user agrees); with every capture slot full the file waits. A file that is not a regular file, cannot be read or decoded, or whose other
// patient the user declined, is refused with the reason in Korean.
// Called on the window thread: no reading while every slot is full. The reading it gives
// reads and decodes the file on a worker, and makes the pixels a slot of `slotSize` shows
// there too, so placing the picture costs the window thread next to nothing.
ImportRead readSlotImport(Workstation& workstation, CaptureSlots& captureSlots, const QString& path,
                          QSize slotSize = {});

} // namespace ortivue
