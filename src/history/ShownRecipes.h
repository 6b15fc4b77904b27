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

// The kept originals (SHA-256 in the store beside the pictures) of filed X-rays, by path.
QHash<QString, QString> originalsFor(Workstation& workstation, const QStringList& paths);
// Gives the picture the deep samples of its kept original, when they match it.
void giveDeepOriginal(Workstation& workstation, Picture& picture, const QString& sha256);

// Gives loaded[i] the recipe of paths[i], and an X-ray its kept original's samples.
void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded);
void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures);

} // namespace ShownRecipes

} // namespace ortivue
