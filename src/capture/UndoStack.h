#pragma once

#include "platform/picture/PictureList.h"

#include <optional>

namespace ortivue {

// The large view's undo stack (the picture list of the hidden holder Temp_Lead): each
// entry a full copy of the picture before a stroke, the newest last. TempPage counts the
// valid entries; other windows read it and empty the stack when they put a picture into
// the large view.
class UndoStack {
public:
    int TempPage() const { return tempPage_; }

    void push(const Picture& picture);
    // The picture before the newest stroke, which leaves the stack; nothing when empty.
    std::optional<Picture> undo();
    void clear();

private:
    PictureList Temp_Lead;
    int tempPage_ = 0;
};

} // namespace ortivue
