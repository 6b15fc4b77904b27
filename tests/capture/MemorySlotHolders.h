#pragma once

#include "capture/SlotHolders.h"

#include <array>

namespace ortivue::test {

// The capture window's 21 holders as plain pictures and highlight flags.
class MemorySlotHolders : public SlotHolders {
public:
    Picture picture(int slot) const override { return pictures[slot]; }
    void setPicture(int slot, const Picture& picture) override { pictures[slot] = picture; }
    void setHighlight(int slot, bool on) override { highlights[slot] = on; }

    std::array<Picture, 21> pictures;
    std::array<bool, 21> highlights{};
};

} // namespace ortivue::test
