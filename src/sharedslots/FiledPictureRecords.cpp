/*
 * Gathers the register's file check, recipes and measurement overlays for a whole list of paths
 * once, in the constructor; `giveTo` then hands each picture its share and `tellDamaged` reports
 * damaged recipes. The workstation is held by reference, so it must outlive the object.
 */
#include "sharedslots/FiledPictureRecords.h"

#include "history/OpenedPictureCheck.h"
#include "measure/MeasuredPictures.h"
#include "platform/picture/Picture.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

namespace ortivue {

FiledPictureRecords::FiledPictureRecords(Workstation& workstation, const QStringList& paths)
    : workstation_(workstation)
{
    OpenedPictureCheck::check(workstation_, paths);
    recipes_ = ShownRecipes::lookUp(workstation_, paths);
    overlays_ = MeasuredPictures::overlaysFor(workstation_, paths);
}

void FiledPictureRecords::giveTo(const QString& path, Picture& picture) const
{
    ShownRecipes::giveFound(workstation_, path, recipes_, picture);
    // A path with no measurements leaves the picture's overlay as it was.
    if (const auto found = overlays_.constFind(path); found != overlays_.cend())
        picture.setOverlay(*found);
}

void FiledPictureRecords::tellDamaged() const
{
    ShownRecipes::tellDamaged(workstation_, recipes_.notices);
}

DbSharedReads sharedRegisterReads(Workstation& workstation)
{
    return DbSharedReads(workstation.db(), workstation.currentSetup().Path_ChartGrp());
}

} // namespace ortivue
