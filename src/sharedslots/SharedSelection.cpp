#include "sharedslots/SharedSelection.h"

#include "workstation/Workstation.h"

namespace ortivue {

namespace {

// Clears flag `index` (1..20) of a window's selection flags and tells the window.
std::function<void(int)> clearing(std::array<qint16, 21>& flags, std::function<void(int)> tell)
{
    return [&flags, tell = std::move(tell)](int index) {
        if (index < 1 || index >= int(flags.size()))
            return;
        flags[static_cast<size_t>(index)] = kFalse;
        if (tell)
            tell(index);
    };
}

} // namespace

SelectionQueue::Deselectors sharedDeselectors(Workstation& workstation, SelectionHighlights highlights)
{
    SelectionQueue::Deselectors deselectors;
    deselectors.board = clearing(workstation.globals.Cmp_Sel, std::move(highlights.board));
    deselectors.capture = clearing(workstation.capture.Pic_Sel, std::move(highlights.capture));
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
