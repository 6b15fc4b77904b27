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
// come clamped; with `notices`, each damaged file not told of before this session adds its line
// ("<file>: <what was brought into range>") and counts as told.
QHash<QString, ViewRecipe> recipesFor(Workstation& workstation, const QStringList& paths,
                                      QStringList* notices = nullptr);
// Tells the user of `notices` in one message; nothing when there are none.
void tellDamaged(Workstation& workstation, const QStringList& notices);

// The kept originals (SHA-256 in the store beside the pictures) of filed X-rays, by path.
QHash<QString, QString> originalsFor(Workstation& workstation, const QStringList& paths);
// Gives the picture the deep samples of its kept original, when they match it.
void giveDeepOriginal(Workstation& workstation, Picture& picture, const QString& sha256);

// Gives loaded[i] the recipe of paths[i], and an X-ray its kept original's samples. A damaged
// recipe is shown clamped and told once a session.
void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded);
void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures);

// The same in two steps, so that the register is asked while the files are still being read:
// what the register holds for `paths`, then given to the pictures once they are loaded.
struct Found {
    QHash<QString, ViewRecipe> recipes;
    QHash<QString, QString> originals; // by path, as originalsFor()
    QStringList notices;               // damaged recipes, as recipesFor()
};
Found lookUp(Workstation& workstation, const QStringList& paths);
// Gives one picture, of `path`, what was found for it; damaged recipes are told by the caller
// (tellDamaged(found.notices)) once every picture has its own.
void giveFound(Workstation& workstation, const QString& path, const Found& found, Picture& picture);

} // namespace ShownRecipes

} // namespace ortivue
