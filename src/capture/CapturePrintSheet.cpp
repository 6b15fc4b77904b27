/*
 * Chooses the capture slots to print and places their pictures, in order, on a fresh sample sheet.
 */
#include "capture/CapturePrintSheet.h"

#include "sharedslots/CaptureSlotAccess.h"
#include "capture/CaptureSlots.h"
#include "viewer/BoardPrintGrid.h"
#include "viewer/BoardPrintSheet.h"
#include "workstation/ProgramRecords.h"

namespace ortivue {

QList<int> CapturePrintSheet::chosenSlots(const CaptureState& state, const CaptureSlotAccess& captureSlots,
                                          Choice choice)
{
    QList<int> chosen;
    for (int slot = 1; slot <= CaptureSlots::kLastSlot; ++slot) {
        // Under Choice::All the selection flags are ignored; either way a slot must hold a
        // picture.
        if (choice == Choice::Selected && !state.Pic_Sel[slot])
            continue;
        if (captureSlots.slotPicture(slot).holdsPicture())
            chosen.append(slot);
    }
    return chosen;
}

Sheet CapturePrintSheet::sheet(const QList<Picture>& pictures)
{
    Sheet sheet = samplePictureSheet();
    for (int m = 0; m < pictures.size(); ++m)
        sheet.setPicture(BoardPrintGrid::rowOf(m), BoardPrintGrid::columnOf(m), pictures[m]);
    return sheet;
}

} // namespace ortivue
