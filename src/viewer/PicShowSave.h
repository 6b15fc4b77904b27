#pragma once

#include <QString>

namespace ortivue {

// The JPEG quality factor for "save under another name": the numeric value of the
// setting (text that does not start with a number counts as 0), rounded, and kept on
// the 2 (best) to 255 (strongest compression) scale.
int saveQualityFactor(const QString& setting);

// The file "save under another name" writes: folder, the typed name (blanks trimmed),
// ".jpg". Empty when the name is blank. A name that would leave the folder (a path
// separator, "." or "..") is refused with `refused` set.
QString saveFilePath(const QString& folder, const QString& typedName, bool* refused = nullptr);

} // namespace ortivue
