// The board's way into the adjustment panel: the selected pictures, adjusted together.
#include "viewer/PictureAdjuster.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

namespace ortivue {

void frmOrtivue::adjustSelected()
{
    QList<PictureAdjuster::Target> targets;
    for (const int slot : rules_->selectedSlots()) {
        const QString name = rules_->name(slot).trimmed();
        if (!name.isEmpty())
            targets.append({Capture_Lead(slot), rules_->titleFile(name)});
    }
    PictureAdjuster::openFor(workstation_, *this, targets, QStringLiteral("조정할 그림을 선택하세요."));
}

} // namespace ortivue
