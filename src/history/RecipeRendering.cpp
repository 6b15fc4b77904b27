/*
 * Renders filed pictures through their recipes in force into JPEG bytes for a derived export
 * series. adjustments() looks up the recipes of all paths at once and keeps them in recipes_,
 * which render() then reuses; a path it was not asked about is looked up on its own. render()
 * loads full pixels within the workstation's memory limit, sets the recipe, adds the kept
 * original's deep samples when one is recorded, and encodes the shown pixels.
 */
#include "history/RecipeRendering.h"

#include "history/ShownRecipes.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureFile.h"
#include "workstation/Workstation.h"

#include <cstdio>
#include <cstdlib>

namespace ortivue {

namespace {

// Near the filed pictures' own quality: the derived series is for reading, not a second original.
constexpr int kDerivedQuality = 92;

QByteArray jpegBytes(const QImage& image, QString& error)
{
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream grows a malloc'd buffer whose pointer and size are valid only after fclose,
    // so the bytes are copied out after closing and the buffer is freed on both outcomes.
    std::FILE* stream = open_memstream(&buffer, &size);
    if (!stream) {
        error = QStringLiteral("조정한 그림을 만들 메모리가 부족합니다.");
        return {};
    }
    const int result = encodeJpeg(image, stream, kDerivedQuality);
    std::fclose(stream);
    QByteArray bytes;
    if (result == 0)
        bytes = QByteArray(buffer, qsizetype(size));
    else
        error = DecodeError(result);
    std::free(buffer);
    return bytes;
}

} // namespace

RecipeRendering::RecipeRendering(Workstation& workstation)
    : workstation_(workstation)
{
}

QHash<QString, QString> RecipeRendering::adjustments(const QStringList& paths)
{
    QHash<QString, QString> texts;
    // Replaces the cache on each call, so render() sees the recipes of this call's paths.
    recipes_ = ShownRecipes::recipesFor(workstation_, paths);
    for (auto it = recipes_.cbegin(); it != recipes_.cend(); ++it)
        if (!it->isIdentity())
            texts.insert(it.key(), it->toText());
    return texts;
}

QByteArray RecipeRendering::render(const QString& path, QString& error)
{
    if (!recipes_.contains(path))
        recipes_.insert(ShownRecipes::recipesFor(workstation_, {path}));
    Picture picture;
    if (const int result = loadPictureFileWithLimit(path, picture, workstation_.pictureMemoryLimit()); result != 0) {
        error = DecodeError(result);
        return {};
    }
    picture.setRecipe(recipes_.value(path));
    if (const QString kept = ShownRecipes::originalsFor(workstation_, {path}).value(path); !kept.isEmpty())
        ShownRecipes::giveDeepOriginal(workstation_, picture, kept);
    return jpegBytes(picture.shownFullPixels(), error);
}

} // namespace ortivue
