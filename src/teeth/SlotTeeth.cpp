/*
 * Validates and normalises a slot's tooth numbers, writes them to the register when the slot's
 * picture is filed, and only then stores them in the slot's capture state. A refusal or a failed
 * write therefore leaves the slot unchanged.
 */
#include "teeth/SlotTeeth.h"

#include "platform/db/DbEngine.h"
#include "platform/db/DbErrorMessage.h"
#include "teeth/ToothNumber.h"
#include "teeth/ToothTags.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

namespace ortivue {

bool setSlotTeeth(Workstation& workstation, int slot, const QList<int>& teeth, QString& problem)
{
    problem.clear();
    CaptureState& state = workstation.capture;
    if (slot < 0 || slot >= CaptureState::kSlots)
        return false;
    QList<int> chosen = teeth;
    // The first invalid number stops the call with its refusal text before anything is written.
    for (int tooth : std::as_const(chosen)) {
        if (!ToothNumber::isValid(tooth)) {
            problem = ToothNumber::refusalText(QString::number(tooth));
            return false;
        }
    }
    ToothNumber::normalise(chosen);
    // A picture counts as filed only when its name, a positive number, its date and the current
    // chart number are all present; these make up its key, date^chart^number.
    const bool filed = !state.Pic_Nm[slot].trimmed().isEmpty() && state.Pic_No[slot] > 0 &&
                       !state.Pic_Ymd[slot].trimmed().isEmpty() && !state.Cur_ChtNo.trimmed().isEmpty();
    if (filed) {
        const QString ymd = state.Pic_Ymd[slot].trimmed();
        const TaggedPicture picture{ymd + u'^' + state.Cur_ChtNo.trimmed() + u'^' + QString::number(state.Pic_No[slot]),
                                    state.Cur_ChtNo.trimmed(), ymd};
        DbError error;
        if (!ToothTags::replaceNow(workstation.db(), workstation.currentSetup().Path_ChartGrp(),
                                   HistoryIdentity::ofThisProcess(), picture, chosen, error)) {
            problem = QStringLiteral("치아 번호를 기록하지 못하였습니다: %1").arg(dbErrorMessage(error));
            return false;
        }
    }
    state.teeth[slot] = chosen;
    return true;
}

} // namespace ortivue
