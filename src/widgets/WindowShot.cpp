#include "widgets/WindowShot.h"

namespace ortivue {

bool saveWindowShot(const QImage& shot, const QString& path)
{
    const bool bmp = path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
    return shot.save(path, bmp ? "BMP" : "PNG");
}

} // namespace ortivue
