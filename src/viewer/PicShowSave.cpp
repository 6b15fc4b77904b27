/*
 * Builds the ".jpg" path "save under another name" writes, turning down names that would reach
 * outside the folder.
 */
#include "viewer/PicShowSave.h"

namespace ortivue {

QString saveFilePath(const QString& folder, const QString& typedName, bool* refused)
{
    if (refused)
        *refused = false;
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return {};
    // Only the trimmed name is checked; the folder itself is used as it stands.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        if (refused)
            *refused = true;
        return {};
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".jpg");
}

} // namespace ortivue
