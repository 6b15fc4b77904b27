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
    // The memo's heading gives up its right part to the teeth, so the dialog keeps its size
    // and every other control its place.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("memoHeading")))
        heading->setGeometry(twipsRect(60, 60, 2940, 435));
    auto* teeth = new QLabel(this);
    teeth->setObjectName(QStringLiteral("TeethText"));
    teeth->setFrameShape(QFrame::Panel);
    teeth->setAlignment(Qt::AlignCenter);
    teeth->setGeometry(twipsRect(3060, 60, 1095, 435));
    QPushButton* choose =
        commandButton(this, QStringLiteral("치아 선택"), QStringLiteral("TeethButton"), twipsRect(4185, 60, 930, 435));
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
