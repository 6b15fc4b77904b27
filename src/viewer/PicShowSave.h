#pragma once

#include <QString>

namespace ortivue {

// The file "save under another name" writes: folder, the typed name (blanks trimmed),
// ".jpg". Empty when the name is blank. A name that would leave the folder (a path
// separator, "." or "..") is refused with `refused` set.
QString saveFilePath(const QString& folder, const QString& typedName, bool* refused = nullptr);

} // namespace ortivue
