#pragma once

#include <QString>

namespace ortivue {

// The print preview's toolbar pictures for the demo clinic, drawn here: RIGHT, LEFT
// and their "DIS" (disabled) forms, ZOOM, PRINT, SETUP and CLOSE, as 16-pixel BMP files
// in `folder`. Answers false with `error` set when a file cannot be written.
bool writeDemoToolbarPictures(const QString& folder, QString& error);

} // namespace ortivue
