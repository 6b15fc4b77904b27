#pragma once

#include <QList>
#include <QStringList>

namespace ortivue {

class CaptureSlotAccess;
class Workstation;

// Picture files loaded into the capture slots one after the other, in the order given:
// a file that loads takes the next slot as a new picture (Pic_In set); one that does not
// leaves that slot to the next file. Nothing goes past slot 20. The files are decoded in
// parallel, never more at once than slots are left. Gives back the slots filled.
QList<int> loadFilesIntoSlots(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths,
                              int firstSlot);

// The title window's "모두 불러 오기" into the capture window: the reference slots 9 to 20
// are emptied, then the title folder's entries fill them from slot 9.
QList<int> loadTitleIntoReferenceSlots(Workstation& workstation, CaptureSlotAccess& captureSlots,
                                       const QStringList& entries);

// The folder dialog's "참고그림": the files replace the reference slots from slot 9.
QList<int> loadFilesAsReference(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths);

// The folder dialog's "저장화면": every capture slot is deselected, slots 1 to 8 are emptied
// and the files fill the slots from slot 1. Unfiled pictures in slots 1 to 8 are emptied
// only when the user agrees; false, with nothing changed, when the user does not.
bool loadFilesForSaving(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths);

} // namespace ortivue
