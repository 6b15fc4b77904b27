#pragma once

#include "history/HistoryRecords.h"
#include "platform/picture/ViewRecipe.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbEngine;
class PictureHistory;

// A picture's recipe as the register holds it. `version` 0: none was ever saved.
struct StoredRecipe {
    ViewRecipe recipe;
    int version = 0;
    // Fields brought into range, and keys that could not be read; the recipe is still shown.
    QStringList clamped;
    QStringList unreadable;

    bool damaged() const { return !clamped.isEmpty() || !unreadable.isEmpty(); }
    // The one Korean line a window shows for a damaged recipe, or empty.
    QString notice() const;
};

struct RecipeVersion {
    int version = 0;
    QString text;
    QString savedUtc;
    QString host;
    QString osUser;
};

// The recipes of filed pictures, kept beside their files in the register. Every change is a
// new version, written with its audit line in one transaction; the files themselves are never
// touched, so their bytes and their content rows stay as filed.
class PictureRecipes {
public:
    explicit PictureRecipes(const PictureHistory& history);

    // The recipe in force for the picture file `path`. False with a Korean `problem` when the
    // register cannot be read; then `stored` is the identity.
    bool load(const QString& path, StoredRecipe& stored, QString& problem) const;
    // The recipes in force for many files in one query, by path; files without one are left out.
    QHash<QString, StoredRecipe> loadMany(const QStringList& paths, QString& problem) const;

    enum class SaveResult { Saved, Unchanged, Refused, Failed };
    // Saves `recipe` as the next version for `path`, whose pixels are `pictureSize`. A crop
    // outside the picture is refused; a recipe equal to the one in force is not saved again.
    // On Refused or Failed, `problem` says so in Korean and the recipe in force stays as it was.
    SaveResult save(const QString& path, const ViewRecipe& recipe, QSize pictureSize, QString& problem,
                    int* version = nullptr);
    // "원래대로": a new version without any step.
    SaveResult reset(const QString& path, QString& problem);

    QList<RecipeVersion> versions(const QString& path, QString& problem) const;

    // The clinic's named recipes, by name; a name saved again replaces its recipe.
    QList<QPair<QString, ViewRecipe>> presets(QString& problem) const;
    bool savePreset(const QString& name, const ViewRecipe& recipe, QString& problem);

private:
    const PictureHistory& history_;
};

} // namespace ortivue
