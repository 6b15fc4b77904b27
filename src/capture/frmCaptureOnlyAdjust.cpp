// The capture window's share of picture adjustments: pictures loaded from filed files take
// their recipe in force into the slots.
#include "capture/frmCaptureOnly.h"
#include "history/ShownRecipes.h"

namespace ortivue {

QList<ViewRecipe> frmCaptureOnly::slotRecipes(const QStringList& files)
{
    // One query for the whole visit, before the decodes start.
    const QHash<QString, ViewRecipe> recipes = ShownRecipes::recipesFor(workstation_, files);
    QList<ViewRecipe> inOrder;
    inOrder.reserve(files.size());
    for (const QString& file : files)
        inOrder << recipes.value(file);
    return inOrder;
}

Picture frmCaptureOnly::withSlotRecipe(int index, Picture picture) const
{
    if (index < slotLoadRecipes_.size())
        picture.setRecipe(slotLoadRecipes_[index]);
    return picture;
}

} // namespace ortivue
