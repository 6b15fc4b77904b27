#pragma once

#include <QFont>
#include <QString>

namespace ortivue {

// The one place where the Windows font names that forms and settings carry become
// fonts installed here: "굴림체" is a Korean monospace face, "MS Sans Serif" a plain
// sans face that also has Hangul. Other names pass through to the font matcher.
QString mappedFontFamily(const QString& name);

// A font of `name` at `points`, through the mapping.
QFont mappedFont(const QString& name, double points, bool bold = false);

} // namespace ortivue
