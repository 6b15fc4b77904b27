#pragma once

#include "sharedslots/SelectionQueue.h"

#include <functional>

namespace ortivue {

class Workstation;

// Told to take the highlight off a picture whose selection was pushed out of the shared
// queue; an unset entry means that window has nothing on screen to repaint.
struct SelectionHighlights {
    std::function<void(int boardSlot)> board;
    std::function<void(int captureSlot)> capture;
    std::function<void(int bookmarkPicture)> bookmark;
};

// The deselectors every window hands to the shared queue: a pushed-out picture loses its
// flag in the shared records and its highlight in its own window, whichever window
// selected last, so no more than four pictures are ever selected in all.
SelectionQueue::Deselectors sharedDeselectors(Workstation& workstation, SelectionHighlights highlights);

} // namespace ortivue
