// The capture window's share of picture adjustments: pictures loaded from filed files take
// their recipe in force into the slots, and X-rays the samples of their kept original.
#include "capture/frmCaptureOnly.h"
#include "history/ShownRecipes.h"
#include "records/PictureFileName.h"
#include "viewer/PictureAdjuster.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

namespace ortivue {

QList<ViewRecipe> frmCaptureOnly::slotRecipes(const QStringList& files)
{
    // One query for the whole visit, before the decodes start.
    QStringList notices;
    const QHash<QString, ViewRecipe> recipes = ShownRecipes::recipesFor(workstation_, files, &notices);
    ShownRecipes::tellDamaged(workstation_, notices);
    const QHash<QString, QString> originals = ShownRecipes::originalsFor(workstation_, files);
    QList<ViewRecipe> inOrder;
    slotLoadOriginals_.clear();
    for (const QString& file : files) {
        inOrder << recipes.value(file);
        slotLoadOriginals_ << originals.value(file);
    }
    return inOrder;
}

Picture frmCaptureOnly::withSlotRecipe(int index, Picture picture)
{
    if (index < slotLoadRecipes_.size())
        picture.setRecipe(slotLoadRecipes_[index]);
    if (index < slotLoadOriginals_.size() && !slotLoadOriginals_[index].isEmpty())
        ShownRecipes::giveDeepOriginal(workstation_, picture, slotLoadOriginals_[index]);
    return picture;
}

void frmCaptureOnly::Menu_Adjust_Click()
{
    const CaptureState& capture = workstation_.capture;
    const QString chartNo = capture.Cur_ChtNo.trimmed();
    QList<PictureAdjuster::Target> targets;
    for (int slot = 1; slot < int(capture.Pic_Sel.size()); ++slot) {
        // Only filed pictures have a recipe to keep: the slot names its file as filing does.
        if (capture.Pic_Sel[slot] != kTrue || capture.Pic_Nm[slot].trimmed().isEmpty())
            continue;
        const QString file = pictureFileName(9, chartNo, capture.Pic_Nm[slot].trimmed(), capture.Pic_No[slot]);
        const QString path = pictureFilePath(workstation_.Setup(40), file);
        targets.append({holders_[slot], path});
        // The large view showing this slot's picture follows it.
        if (holders_[0]->picture().samePictureAs(holders_[slot]->picture()))
            targets.append({holders_[0], path});
    }
    PictureAdjuster::openFor(workstation_, *this, targets, QStringLiteral("조정할 저장된 그림을 선택하세요."));
}

} // namespace ortivue
