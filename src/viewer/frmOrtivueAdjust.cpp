// The board's way into the adjustment panel: the selected pictures, adjusted together.
#include "platform/ask/Asker.h"
#include "viewer/PictureAdjuster.h"
#include "viewer/frmOrtivue.h"
#include "widgets/AdjustPanel.h"
#include "widgets/AdjustPanelWindow.h"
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
    if (targets.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("조정할 그림을 선택하세요."), QStringLiteral("조정"),
                                  AskIcon::Information);
        return;
    }
    AdjustPanel* panel = openAdjustPanelWindow(*this);
    auto* adjuster = panel->findChild<PictureAdjuster*>();
    if (!adjuster)
        adjuster = new PictureAdjuster(workstation_, *panel, panel);
    adjuster->setTargets(targets);
}

} // namespace ortivue
