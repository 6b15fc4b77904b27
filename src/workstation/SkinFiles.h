#pragma once

#include <QString>

namespace ortivue {

// The background picture of a panel: background/<skin name> with the first of
// ".gif", ".jpg", ".psd", ".bmp" that exists and can be read as a picture; empty
// when none can.
QString skinPicturePath(const QString& dataDir, const QString& skinName);

} // namespace ortivue
