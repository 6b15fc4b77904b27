#include "history/ShownRecipes.h"

#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "platform/picture/PictureBatchLoad.h"
#include "workstation/Workstation.h"

namespace ortivue {

namespace ShownRecipes {

QHash<QString, ViewRecipe> recipesFor(Workstation& workstation, const QStringList& paths, QStringList* notices)
{
    QHash<QString, ViewRecipe> recipes;
    QStringList named;
    for (const QString& path : paths)
        if (!path.isEmpty())
            named << path;
    if (named.isEmpty())
        return recipes;
    const PictureHistory history = PictureHistory::of(workstation);
    QString problem;
    const QHash<QString, StoredRecipe> stored = PictureRecipes(history).loadMany(named, problem);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        recipes.insert(it.key(), it->recipe);
        if (notices && it->damaged())
            notices->append(it->notice());
    }
    return recipes;
}

void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded)
{
    const QHash<QString, ViewRecipe> recipes = recipesFor(workstation, paths);
    for (qsizetype i = 0; i < loaded.size() && i < paths.size(); ++i)
        if (const auto found = recipes.constFind(paths[i]); found != recipes.cend())
            loaded[i].picture.setRecipe(*found);
}

void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures)
{
    const QHash<QString, ViewRecipe> recipes = recipesFor(workstation, paths);
    for (qsizetype i = 0; i < pictures.size() && i < paths.size(); ++i)
        if (const auto found = recipes.constFind(paths[i]); found != recipes.cend())
            pictures[i].setRecipe(*found);
}

} // namespace ShownRecipes

} // namespace ortivue
