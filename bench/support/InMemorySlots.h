#pragma once

#include "sharedslots/CaptureSlotAccess.h"
#include "workstation/ProgramRecords.h"

#include <array>

namespace ortivue::bench {

// The capture window's slots as filing and the report read them, without the window:
// pictures in memory at the window's slot size, and nothing else to do.
class InMemorySlots : public CaptureSlotAccess {
public:
    Picture slotPicture(int slot) const override { return pictures_.at(size_t(slot)); }
    void setSlotPicture(int slot, const Picture& picture) override { pictures_.at(size_t(slot)) = picture; }
    void loadSlotPictures(const QMap<int, QString>&) override {}
    QSize slotViewSize() const override { return QSize(153, 117); }
    void deselectSlot(int) override {}
    void labelSlot(int, const QString&) override {}
    void Form_Clear2() override {}

private:
    std::array<Picture, CaptureState::kSlots> pictures_;
};

} // namespace ortivue::bench
