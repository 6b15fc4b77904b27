#pragma once

#include "platform/picture/Picture.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace ortivue {

class Workstation;
struct LoadedPicture;

// Pictures opened from filed files take their recipe in force with them, so every holder,
// viewer and print they reach shows them adjusted. One query for all files; a register that
// cannot be read shows the pictures as filed.
namespace ShownRecipes {

// The recipes in force for `paths`, by path; files without one are left out. Damaged recipes
// come clamped; their one notice is added to `notices` (when given) once per file.
QHash<QString, ViewRecipe> recipesFor(Workstation& workstation, const QStringList& paths,
                                      QStringList* notices = nullptr);

// Gives loaded[i] the recipe of paths[i].
void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded);
void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures);

} // namespace ShownRecipes

} // namespace ortivue
