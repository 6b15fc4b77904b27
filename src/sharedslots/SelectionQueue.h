#pragma once

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

namespace ortivue {

// The four-place queue of selected pictures that the comparison board, the capture
// window and the bookmark window share (Sel_Order, cells 1 to 4, oldest first, 0 free).
// A picture is named by one code: board slot k is k, capture slot k is k + 20, bookmark
// picture k is k + 50. When a fifth picture is selected the oldest one is pushed out and
// its window is told to drop its selection through the matching callback, so this class
// knows no window.
class SelectionQueue {
public:
    using Cells = std::array<qint16, 5>;

    static constexpr int kPlaces = 4;
    static constexpr qint16 kCaptureBase = 20;
    static constexpr qint16 kBookmarkBase = 50;

    static qint16 captureCode(int slot) { return qint16(slot + kCaptureBase); }
    static qint16 bookmarkCode(int picture) { return qint16(picture + kBookmarkBase); }
    static qint16 boardCode(int slot) { return qint16(slot); }

    // Told to drop the selection of a picture pushed out of the queue; an unset callback
    // drops the code without further action.
    struct Deselectors {
        std::function<void(int boardSlot)> board;
        std::function<void(int captureSlot)> capture;
        std::function<void(int bookmarkPicture)> bookmark;
    };

    explicit SelectionQueue(Cells& cells) : cells_(cells) {}

    // Queues a newly selected picture. With all four places in use, the oldest code leaves,
    // the others move up, the new code takes place 4 and the oldest picture is deselected.
    // Gives back the code that left, if any.
    std::optional<qint16> select(qint16 code, const Deselectors& deselectors = {});
    // Takes a code out; the codes after it move up and place 4 becomes free. A code that is
    // not queued leaves the queue unchanged.
    void remove(qint16 code);
    void clear();

    enum class Window { None, Board, Capture };
    // The window of the newest queued board or capture-window picture: whose selections the
    // bookmark window hands to the enlarged viewer before its own.
    Window newestBoardOrCapture() const;

    bool contains(qint16 code) const;
    int used() const;
    qint16 at(int place) const { return cells_[place]; }

private:
    Cells& cells_;
};

} // namespace ortivue
