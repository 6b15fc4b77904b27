/*
 * Finds a panel's background picture under background/ in the data folder, trying four extensions
 * in a fixed order and returning the first path QImageReader can read.
 */
#include "workstation/SkinFiles.h"

#include <QDir>
#include <QImageReader>

namespace ortivue {

QString skinPicturePath(const QString& dataDir, const QString& skinName)
{
    const QDir folder(QDir(dataDir).filePath(QStringLiteral("background")));
    for (const char* extension : {".gif", ".jpg", ".psd", ".bmp"}) {
        const QString path = folder.filePath(skinName + QLatin1String(extension));
        QImageReader reader(path);
        if (reader.canRead())
            return path;
    }
    return {};
}

} // namespace ortivue
