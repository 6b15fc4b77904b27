// The capture window's share of picture adjustments: pictures loaded from filed files take
// their recipe in force into the slots, and X-rays the samples of their kept original.
#include "capture/frmCaptureOnly.h"
#include "history/ShownRecipes.h"

namespace ortivue {

QList<ViewRecipe> frmCaptureOnly::slotRecipes(const QStringList& files)
{
    // One query for the whole visit, before the decodes start.
    const QHash<QString, ViewRecipe> recipes = ShownRecipes::recipesFor(workstation_, files);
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

} // namespace ortivue
