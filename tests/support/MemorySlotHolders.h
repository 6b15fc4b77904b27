#pragma once

#include "sharedslots/SlotHolders.h"

#include <array>

namespace ortivue::test {

// Twenty-one picture holders (the capture window's or the board's) as plain pictures and
// highlight flags.
class MemorySlotHolders : public SlotHolders {
public:
    Picture picture(int slot) const override { return pictures[slot]; }
    void setPicture(int slot, const Picture& picture) override { pictures[slot] = picture; }
    void setHighlight(int slot, bool on) override { highlights[slot] = on; }

    std::array<Picture, 21> pictures;
    std::array<bool, 21> highlights{};
};

} // namespace ortivue::test
