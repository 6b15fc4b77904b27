/*
 * Looks up what the register holds for filed pictures, namely their recipes in force and the
 * hashes of kept deep originals, and gives it to loaded pictures. lookUp() asks both questions,
 * and attach() and giveFound() apply the answers picture by picture. Damaged recipes are gathered
 * as notices and told in one message after every picture has its own. The workstation's
 * recipesToldDamaged set is state shared across calls, and it limits each damaged file to one
 * notice per session.
 */
#include "history/ShownRecipes.h"

#include "history/PictureHistory.h"
#include "history/PictureOriginals.h"
#include "history/PictureRecipes.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/dicom/DicomGreySamples.h"
#include "platform/picture/PictureBatchLoad.h"
#include "workstation/Workstation.h"

#include <QFileInfo>

namespace ortivue {

namespace ShownRecipes {

QHash<QString, ViewRecipe> recipesFor(Workstation& workstation, const QStringList& paths, QStringList* notices)
{
    QHash<QString, ViewRecipe> recipes;
    QStringList named;
    // Empty paths are dropped before the register is asked, and with none left no history is
    // opened.
    for (const QString& path : paths)
        if (!path.isEmpty())
            named << path;
    if (named.isEmpty())
        return recipes;
    const PictureHistory history = PictureHistory::of(workstation);
    QString problem;
    // The problem text is not read here, so a failed load is never told from this function.
    const QHash<QString, StoredRecipe> stored = PictureRecipes(history).loadMany(named, problem);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        recipes.insert(it.key(), it->recipe);
        // A file joins the told set as its notice is made, so a later call in the same session
        // skips it.
        if (notices && it->damaged() && !workstation.recipesToldDamaged.contains(it.key())) {
            workstation.recipesToldDamaged.insert(it.key());
            notices->append(QFileInfo(it.key()).fileName() + QStringLiteral(": ") + it->notice());
        }
    }
    // Sorted so that the message lists files in a stable order whatever the hash order was.
    if (notices)
        notices->sort();
    return recipes;
}

void tellDamaged(Workstation& workstation, const QStringList& notices)
{
    if (notices.isEmpty())
        return;
    workstation.asker().tell(QStringLiteral("다음 그림의 조정값이 손상되었거나 다른 판에서 저장되어, 범위 안으로 "
                                            "고쳐서 보여줍니다. 그림 파일은 그대로입니다.\n\n") +
                                 notices.join(u'\n'),
                             QStringLiteral("조정"), AskIcon::Warning);
}

QHash<QString, QString> originalsFor(Workstation& workstation, const QStringList& paths)
{
    const PictureHistory history = PictureHistory::of(workstation);
    QHash<QString, QString> byPath;
    // With no register location there is nothing to ask, and every picture goes without a deep
    // original.
    if (history.registerLocation().isEmpty())
        return byPath;
    QHash<QString, QString> pathOfName;
    for (const QString& path : paths)
        if (!path.isEmpty())
            pathOfName.insert(history.registerName(path), path);
    if (pathOfName.isEmpty())
        return byPath;
    DbError error;
    auto connection = history.engine().open(history.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return byPath;
    const QHash<QString, QString> kept = PictureOriginals::recorded(*connection, pathOfName.keys(), error);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        byPath.insert(pathOfName.value(it.key()), it.value());
    return byPath;
}

void giveDeepOriginal(Workstation& workstation, Picture& picture, const QString& sha256)
{
    // The kept original is found by its hash; its samples are attached only when they read within
    // the memory limit and have exactly the picture's size, and a failed read is dropped without a
    // message.
    const QString kept = PictureOriginals::keptPath(workstation.Setup(40), sha256);
    QImage grey16;
    QString error;
    if (readDicomGreySamples(kept, workstation.pictureMemoryLimit(), grey16, error) && grey16.size() == picture.size())
        picture.setDeepOriginal(grey16, sha256);
}

Found lookUp(Workstation& workstation, const QStringList& paths)
{
    Found found;
    found.recipes = recipesFor(workstation, paths, &found.notices);
    found.originals = originalsFor(workstation, paths);
    return found;
}

void giveFound(Workstation& workstation, const QString& path, const Found& found, Picture& picture)
{
    if (const auto recipe = found.recipes.constFind(path); recipe != found.recipes.cend())
        picture.setRecipe(*recipe);
    if (const auto original = found.originals.constFind(path); original != found.originals.cend())
        giveDeepOriginal(workstation, picture, *original);
}

template <typename Get>
void attachTo(Workstation& workstation, const QStringList& paths, const Found& found, qsizetype count, Get picture)
{
    // Stops at the shorter of the two lists, so pictures beyond the last path, or paths beyond the
    // last picture, are left alone.
    for (qsizetype i = 0; i < count && i < paths.size(); ++i)
        giveFound(workstation, paths[i], found, picture(i));
    // Told after the loop, so one message covers every picture.
    tellDamaged(workstation, found.notices);
}

void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded)
{
    attachTo(workstation, paths, lookUp(workstation, paths), loaded.size(),
             [&loaded](qsizetype i) -> Picture& { return loaded[i].picture; });
}

void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures)
{
    attachTo(workstation, paths, lookUp(workstation, paths), pictures.size(),
             [&pictures](qsizetype i) -> Picture& { return pictures[i]; });
}

} // namespace ShownRecipes

} // namespace ortivue
