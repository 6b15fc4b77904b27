// What the capture window shows beside a slot's picture: the slot menu's tooth chart and the
// teeth on a slot's holder, and the measurements drawn in the large view.
#include "capture/frmCaptureOnly.h"
#include "platform/ask/Asker.h"
#include "teeth/HolderTeeth.h"
#include "teeth/SlotTeethDialog.h"
#include "teeth/ToothNumberingSetting.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"


namespace ortivue {

void frmCaptureOnly::Menu_Teeth_Click()
{
    const CaptureState& capture = workstation_.capture;
    for (int slot = 1; slot < CaptureState::kSlots; ++slot) {
        if (capture.Pic_Sel[slot] != kTrue || !holders_[slot]->holdsPicture())
            continue;
        chooseSlotTeeth(workstation_, slot, this);
        showSlotTeeth(slot);
        return;
    }
    workstation_.asker().tell(QStringLiteral("치아를 지정할 그림을 선택하세요."), QStringLiteral("치아 선택"),
                              AskIcon::Information);
}

void frmCaptureOnly::showSlotTeeth(int slot)
{
    if (slot < 1 || slot >= CaptureState::kSlots)
        return;
    PictureBox* box = holders_[slot];
    // The numbering setting is a file read: only for a slot with teeth to show.
    const QList<int>& teeth = workstation_.capture.teeth[slot];
    showTeethLabel(box, box->holdsPicture() && !teeth.isEmpty() ? teethCaption(teeth, toothNumbering(workstation_))
                                                                 : QString());
}

void frmCaptureOnly::showMeasuresInSlots(const PictureOverlay& overlay)
{
    for (int slot = 1; slot < CaptureState::kSlots; ++slot)
        if (holders_[slot]->holdsPicture() && holders_[slot]->picture().overlay().pictureKey == overlay.pictureKey)
            holders_[slot]->setOverlay(overlay);
}

} // namespace ortivue
