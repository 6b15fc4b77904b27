#pragma once

#include <QString>

namespace ortivue {

class PictureBox;

// Shows a title folder's file in a preview box; a missing or unreadable file leaves the
// box as it was.
void previewTitleFile(PictureBox* box, const QString& titleFolder, const QString& entry);

} // namespace ortivue
