/*
 * Runs the tooth chart dialog for one capture slot, registers the accepted teeth through
 * setSlotTeeth and reports whether the slot's list ended up different.
 */
#include "teeth/SlotTeethDialog.h"

#include "platform/ask/Asker.h"
#include "teeth/SlotTeeth.h"
#include "teeth/ToothNumberingSetting.h"
#include "teeth/frmToothChart.h"
#include "workstation/Workstation.h"

namespace ortivue {

bool chooseSlotTeeth(Workstation& workstation, int slot, QWidget* parent)
{
    // Copied before the dialog, so the result can be compared after setSlotTeeth rewrites the
    // slot.
    const QList<int> before = workstation.capture.teeth[slot];
    frmToothChart chart(before, toothNumbering(workstation), parent);
    if (chart.exec() != QDialog::Accepted)
        return false;
    QString problem;
    if (!setSlotTeeth(workstation, slot, chart.chosen(), problem)) {
        workstation.asker().tell(problem, QStringLiteral("치아 선택"), AskIcon::Warning);
        return false;
    }
    return workstation.capture.teeth[slot] != before;
}

} // namespace ortivue
