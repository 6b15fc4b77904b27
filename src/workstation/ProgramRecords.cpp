/*
 * Slot operations of the capture state, together with the register key built from the current
 * date, the chart and a slot's picture number.
 */
#include "workstation/ProgramRecords.h"

#include "workstation/Class_Capture.h"

namespace ortivue {

void CaptureState::clearSlot(int slot)
{
    Pic_Sub[slot].clear();
    Pic_Mm[slot].clear();
    Pic_Nm[slot].clear();
    Pic_Title[slot].clear();
    Pic_Ymd[slot].clear();
    // Unlike newPictureIn, which leaves Pic_Sel alone and resets Pic_No, clearing marks the slot
    // as empty and unselected and keeps Pic_No.
    Pic_In[slot] = kFalse;
    Pic_Sel[slot] = kFalse;
    filedPicture[slot].clear();
    takenOn[slot] = QDate();
    teeth[slot].clear();
    devicePixelMm[slot] = 0;
}

void CaptureState::newPictureIn(int slot)
{
    Pic_Sub[slot].clear();
    Pic_Mm[slot].clear();
    Pic_Nm[slot].clear();
    Pic_Title[slot].clear();
    Pic_Ymd[slot].clear();
    Pic_No[slot] = 0;
    filedPicture[slot].clear();
    takenOn[slot] = QDate();
    teeth[slot].clear();
    devicePixelMm[slot] = 0;
    Pic_In[slot] = kTrue;
}

void CaptureState::setOpinion(int slot, const QString& memo, const QString& smallTitle)
{
    // A change to either text drops the filed picture, so the next filing writes the slot again.
    // Setting the same texts keeps it.
    if (Pic_Mm[slot] != memo || Pic_Title[slot] != smallTitle)
        filedPicture[slot].clear();
    Pic_Mm[slot] = memo;
    Pic_Title[slot] = smallTitle;
}

QString CaptureState::registerKey(int slot) const
{
    return Cur_Ymd + QLatin1Char('^') + Cur_ChtNo + QLatin1Char('^') + QString::number(Pic_No[slot]);
}

GlobalModule::GlobalModule() = default;
GlobalModule::~GlobalModule() = default;

} // namespace ortivue
