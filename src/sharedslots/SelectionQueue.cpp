/*
 * Keeps the shared selection in cells 1 to 4 of the referenced array, with cell 0 unused. `remove`
 * shifts later codes forward so used places stay at the front. `select` appends or pushes out the
 * oldest code, and the code ranges decide which window's callback is told.
 */
#include "sharedslots/SelectionQueue.h"

namespace ortivue {

std::optional<qint16> SelectionQueue::select(qint16 code, const Deselectors& deselectors)
{
    for (int place = 1; place <= kPlaces; ++place) {
        if (cells_[place] == 0) {
            cells_[place] = code;
            return std::nullopt;
        }
    }
    const qint16 oldest = cells_[1];
    for (int place = 1; place < kPlaces; ++place)
        cells_[place] = cells_[place + 1];
    cells_[kPlaces] = code;

    // The ranges split codes by window: 21 to 40 capture, 50 to 59 bookmark, 1 to 20 board. For
    // example, code 27 calls the capture deselector with slot 7. Any other code is dropped without
    // a call.
    if (oldest > kCaptureBase && oldest <= kCaptureBase + 20) {
        if (deselectors.capture)
            deselectors.capture(oldest - kCaptureBase);
    } else if (oldest >= kBookmarkBase && oldest < kBookmarkBase + 10) {
        if (deselectors.bookmark)
            deselectors.bookmark(oldest - kBookmarkBase);
    } else if (oldest >= 1 && oldest <= 20) {
        if (deselectors.board)
            deselectors.board(oldest);
    }
    return oldest;
}

void SelectionQueue::remove(qint16 code)
{
    for (int place = 1; place <= kPlaces; ++place) {
        if (cells_[place] != code)
            continue;
        for (int next = place; next < kPlaces; ++next)
            cells_[next] = cells_[next + 1];
        cells_[kPlaces] = 0;
        return;
    }
}

void SelectionQueue::clear()
{
    for (int place = 1; place <= kPlaces; ++place)
        cells_[place] = 0;
}

SelectionQueue::Window SelectionQueue::newestBoardOrCapture() const
{
    // Scans from the newest place back, skipping bookmark codes and free cells.
    for (int place = kPlaces; place >= 1; --place) {
        const qint16 code = cells_[place];
        if (code >= 1 && code <= 20)
            return Window::Board;
        if (code > kCaptureBase && code <= kCaptureBase + 20)
            return Window::Capture;
    }
    return Window::None;
}

bool SelectionQueue::contains(qint16 code) const
{
    for (int place = 1; place <= kPlaces; ++place)
        if (cells_[place] == code)
            return true;
    return false;
}

int SelectionQueue::used() const
{
    int count = 0;
    for (int place = 1; place <= kPlaces; ++place)
        count += cells_[place] != 0;
    return count;
}

} // namespace ortivue
