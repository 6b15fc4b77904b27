// The memo dialog's row of tooth tags: the slot's teeth and the way to the tooth chart.
#include "capture/frmCaptureMemo.h"
#include "teeth/SlotTeethDialog.h"
#include "teeth/ToothNumberingSetting.h"
#include "widgets/CommandButton.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QLabel>
#include <QPushButton>

namespace ortivue {

void frmCaptureMemo::addTeethRow()
{
    // A row of its own below the sample area, so nothing of the memo's layout moves.
    constexpr int kRowTop = 6795;
    constexpr int kRowHeight = 420;
    setFixedSize(twipsRect(0, 0, 9615, kRowTop + kRowHeight).size());
    auto* caption = new QLabel(QStringLiteral("치    아"), this);
    caption->setGeometry(twipsRect(60, kRowTop, 1380, 345));
    auto* teeth = new QLabel(this);
    teeth->setObjectName(QStringLiteral("TeethText"));
    teeth->setFrameShape(QFrame::Panel);
    teeth->setGeometry(twipsRect(1500, kRowTop, 6900, 345));
    QPushButton* choose = commandButton(this, QStringLiteral("치아 선택"), QStringLiteral("TeethButton"),
                                        twipsRect(8520, kRowTop, 1020, 345));
    const auto show = [this, teeth] {
        const int slot = workstation_.capture.Cur_Slot;
        const QString text = ToothNumber::displayList(workstation_.capture.teeth[slot], toothNumbering(workstation_));
        teeth->setText(text.isEmpty() ? QStringLiteral("없음") : text);
    };
    connect(choose, &QPushButton::clicked, this, [this, show] {
        chooseSlotTeeth(workstation_, workstation_.capture.Cur_Slot, this);
        show();
    });
    show();
}

} // namespace ortivue
