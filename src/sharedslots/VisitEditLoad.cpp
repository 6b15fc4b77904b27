#include "sharedslots/VisitEditLoad.h"

#include "history/OpenedPictureCheck.h"
#include "platform/db/DbErrorMessage.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "platform/ask/Asker.h"
#include "records/PictureFileName.h"
#include "records/VisitRegister.h"
#include "platform/db/DbEngine.h"
#include "teeth/ToothTags.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"

namespace ortivue {

namespace {
constexpr int kLastSlot = 20;

// Slot n (from 1) holds the picture of keys[n - 1].
void loadTeeth(Workstation& workstation, const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    DbError error;
    QHash<QString, QList<int>> teeth;
    auto connection = workstation.db().open(workstation.currentSetup().Path_ChartGrp(), DbAccess::ReadOnly,
                                            DbTables::Register, error);
    // The pictures load without their tags when these cannot be read (a read-only register of
    // an older schema has none); a register that fails altogether was told of already.
    if (!connection || !ToothTags::tagsOfMany(*connection, keys, teeth, error))
        return;
    for (int slot = 1; slot <= keys.size(); ++slot)
        workstation.capture.teeth[slot] = teeth.value(Str_Cut(keys.at(slot - 1), kRegisterKeyWidth));
}
}

void loadVisitForEditing(Workstation& workstation, CaptureSlotAccess& captureSlots, const QString& chartNo,
                         const QString& name, const QString& ymd)
{
    captureSlots.Form_Clear2();
    CaptureState& state = workstation.capture;
    state.Cur_ChtNo = chartNo;
    state.Cur_Name = name;
    state.Cur_Ymd = ymd;

    Class_Setup& setup = workstation.currentSetup();
    VisitRegister visits(workstation.db(), setup.Path_ChartGrp());
    QList<VisitPicture> pictures;
    DbError error;
    if (!visits.visitPictures(chartNo, ymd, kLastSlot, pictures, error))
        workstation.asker().tell(dbErrorMessage(error));
    const QString folder = setup.Setup(40);
    int slot = 0;
    QMap<int, QString> files;
    QStringList keys;
    for (const VisitPicture& picture : std::as_const(pictures)) {
        ++slot;
        state.Pic_Mm[slot] = picture.memo;
        state.Pic_Nm[slot] = picture.name;
        state.Pic_In[slot] = kTrue;
        // Filed again, the picture keeps both its titles.
        state.Pic_Sub[slot] = picture.largeTitle;
        state.Pic_Title[slot] = picture.smallTitle;
        state.Pic_Ymd[slot] = picture.ymd;
        state.Pic_No[slot] = picture.number;
        keys << picture.ymd + u'^' + chartNo + u'^' + QString::number(picture.number);
        // A stored name that would reach outside the picture folder is not followed.
        const QString path = pictureFilePath(folder, picture.fileName);
        if (!path.isEmpty())
            files.insert(slot, path);
    }
    loadTeeth(workstation, keys);
    captureSlots.loadSlotPictures(files);
    OpenedPictureCheck::check(workstation, files.values());
}

} // namespace ortivue
