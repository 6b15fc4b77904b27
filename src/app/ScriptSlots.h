#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "sharedslots/SlotHolders.h"
#include "workstation/ProgramRecords.h"

#include <QMap>
#include <array>

namespace ortivue {

// The capture window's slots for a run with nobody at the screen: pictures held in memory,
// files loaded at once, Form_Clear2 emptying slots 0 to 8 and the patient as the window does.
class ScriptCaptureSlots : public CaptureSlotAccess {
public:
    explicit ScriptCaptureSlots(CaptureState& state) : state_(state) {}

    Picture slotPicture(int slot) const override { return pictures_.at(slot); }
    void setSlotPicture(int slot, const Picture& picture) override { pictures_.at(slot) = picture; }
    void loadSlotPictures(const QMap<int, QString>& files) override
    {
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            Picture loaded;
            if (loadPictureFile(file.value(), loaded) == 0)
                pictures_.at(file.key()) = loaded;
        }
    }
    QSize slotViewSize() const override { return QSize(160, 120); }
    void deselectSlot(int slot) override { state_.Pic_Sel.at(slot) = kFalse; }
    void labelSlot(int, const QString&) override {}
    void Form_Clear2() override
    {
        for (int slot = 0; slot < CaptureState::kSlots; ++slot) {
            pictures_.at(slot).clear();
            state_.clearSlot(slot);
            state_.Pic_Sel[slot] = kFalse;
        }
        state_.Cur_ChtNo.clear();
        state_.Cur_Name.clear();
    }

private:
    CaptureState& state_;
    std::array<Picture, CaptureState::kSlots> pictures_;
};

// The comparison board's twenty holders without the window.
class ScriptBoardHolders : public SlotHolders {
public:
    Picture picture(int slot) const override { return pictures_.at(slot); }
    void setPicture(int slot, const Picture& picture) override { pictures_.at(slot) = picture; }
    void setHighlight(int, bool) override {}

private:
    std::array<Picture, 21> pictures_;
};

} // namespace ortivue
