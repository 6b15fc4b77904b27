#pragma once

#include "platform/picture/Picture.h"

#include <vector>

namespace ortivue {

// An ordered list of pictures held beside a picture box: the undo stack of the drawing
// tools, the hand-over list of the enlarged viewer. One entry may be selected as the
// displayed picture.
class PictureList {
public:
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // Inserts an independent copy at `position`; a position past the end (or negative)
    // appends. Returns the position the copy took.
    int insertCopy(int position, const Picture& picture);

    // The entry at `index`; an empty picture for an index outside the list.
    Picture at(int index) const;

    // Makes `index` the displayed entry. False, and the selection unchanged, when the
    // index is outside the list.
    bool select(int index);
    // The displayed entry's index, -1 when none is selected.
    int selectedIndex() const { return selected_; }
    // A copy of the displayed entry; empty when none is selected.
    Picture selected() const { return at(selected_); }

    // Deletes `runLength` entries starting at `first`; the part of the run that lies
    // outside the list is ignored. A selected entry inside the run leaves nothing
    // selected; one after it keeps pointing at the same picture.
    void deleteRun(int first, int runLength);
    void clear();

private:
    std::vector<Picture> entries_;
    int selected_ = -1;
};

} // namespace ortivue
