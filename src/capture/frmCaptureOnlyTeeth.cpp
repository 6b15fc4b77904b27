// What the capture window shows beside a slot's picture: the slot menu's tooth chart and the
// teeth on a slot's holder, and the measurements drawn in the large view.
#include "capture/frmCaptureOnly.h"
#include "platform/ask/Asker.h"
#include "teeth/SlotTeethDialog.h"
#include "teeth/ToothNumberingSetting.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QLabel>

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
    auto* label = box->findChild<QLabel*>(QStringLiteral("teethLabel"), Qt::FindDirectChildrenOnly);
    const QString text =
        box->holdsPicture() ? teethCaption(workstation_.capture.teeth[slot], toothNumbering(workstation_)) : QString();
    if (text.isEmpty()) {
        if (label)
            label->hide();
        return;
    }
    if (!label) {
        // Like the filed name, the teeth sit on the holder and never in the picture.
        label = new QLabel(box);
        label->setObjectName(QStringLiteral("teethLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QStringLiteral("QLabel { color: white; background-color: rgba(0, 60, 120, 190); padding: 0 3px; }"));
    }
    label->setText(text);
    label->adjustSize();
    label->resize(qMin(label->width(), box->width()), label->height());
    label->move(0, box->height() - label->height());
    label->show();
    label->raise();
}

void frmCaptureOnly::showMeasuresInSlots(const PictureOverlay& overlay)
{
    for (int slot = 1; slot < CaptureState::kSlots; ++slot)
        if (holders_[slot]->holdsPicture() && holders_[slot]->picture().overlay().pictureKey == overlay.pictureKey)
            holders_[slot]->setOverlay(overlay);
}

} // namespace ortivue
