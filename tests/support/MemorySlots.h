#pragma once

#include "workstation/ProgramRecords.h"
#include "sharedslots/CaptureSlotAccess.h"

#include <QMap>
#include <QStringList>

#include <array>

namespace ortivue::test {

// The capture window's slots without the window: pictures in memory, labels remembered,
// and Form_Clear2 clearing slots 0 to 8 and the patient as the window does.
class MemorySlots : public CaptureSlotAccess {
public:
    explicit MemorySlots(CaptureState& state) : state_(state) {}

    Picture slotPicture(int slot) const override { return pictures_.at(slot); }
    void setSlotPicture(int slot, const Picture& picture) override { pictures_.at(slot) = picture; }
    // Loads at once, one file after the other.
    void loadSlotPictures(const QMap<int, QString>& files) override;
    QSize slotViewSize() const override { return QSize(64, 48); }
    void deselectSlot(int slot) override { state_.Pic_Sel.at(slot) = kFalse; }
    void labelSlot(int slot, const QString& text) override { labels_[slot] = text; }
    void Form_Clear2() override;

    // Puts a new picture of one colour into a slot, as a frame from the camera would.
    void fill(int slot, QColor colour, QSize size = QSize(64, 48));
    QString label(int slot) const { return labels_.value(slot); }
    int clearCount() const { return clearCount_; }

private:
    CaptureState& state_;
    std::array<Picture, CaptureState::kSlots> pictures_;
    QMap<int, QString> labels_;
    int clearCount_ = 0;
};

} // namespace ortivue::test
