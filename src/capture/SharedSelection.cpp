/*
 * Builds the three deselect callbacks a SelectionQueue calls when a selection is pushed out. Each
 * callback clears that window's flag in the workstation's shared arrays and then tells the window,
 * so it can drop the highlight. The lambdas hold the workstation by reference, so it must outlive
 * them.
 */
#include "capture/SharedSelection.h"

#include "workstation/Workstation.h"

namespace ortivue {

SelectionQueue::Deselectors sharedDeselectors(Workstation& workstation, SelectionHighlights highlights)
{
    SelectionQueue::Deselectors deselectors;
    deselectors.board = [&workstation, tell = std::move(highlights.board)](int slot) {
        // Board and capture slots count from 1, so slot 0 and anything past the array are ignored;
        // bookmark pictures count from 0.
        if (slot < 1 || slot >= int(workstation.globals.Cmp_Sel.size()))
            return;
        workstation.globals.Cmp_Sel[slot] = kFalse;
        if (tell)
            tell(slot);
    };
    deselectors.capture = [&workstation, tell = std::move(highlights.capture)](int slot) {
        if (slot < 1 || slot >= int(workstation.capture.Pic_Sel.size()))
            return;
        workstation.capture.Pic_Sel[slot] = kFalse;
        if (tell)
            tell(slot);
    };
    // A closed bookmark window starts its selection afresh when it opens again.
    deselectors.bookmark = [&workstation, tell = std::move(highlights.bookmark)](int picture) {
        if (!workstation.globals.BookMark_Open)
            return;
        if (picture < 0 || picture >= int(workstation.globals.BookMark_Sel.size()))
            return;
        workstation.globals.BookMark_Sel[picture] = kFalse;
        if (tell)
            tell(picture);
    };
    return deselectors;
}

} // namespace ortivue
