/*
 * Reuses the owner's direct AdjustPanel child, or makes one as a tool window, then shows it and
 * raises it to the front.
 */
#include "widgets/AdjustPanelWindow.h"

#include "widgets/AdjustPanel.h"

namespace ortivue {

AdjustPanel* openAdjustPanelWindow(QWidget& owner)
{
    auto* panel = owner.findChild<AdjustPanel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!panel) {
        panel = new AdjustPanel(&owner);
        panel->setWindowFlag(Qt::Tool);
        // Closing deletes the panel, so the next call builds a new one.
        panel->setAttribute(Qt::WA_DeleteOnClose);
    }
    panel->show();
    panel->raise();
    return panel;
}

} // namespace ortivue
