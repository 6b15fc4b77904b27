#pragma once

#include <QString>

namespace ortivue {

class PictureBox;
class PreviewMaker;

// Shows a title folder's file in a preview box; a missing or unreadable file leaves the
// box as it was. A stored preview the file lacks is made by `previews`.
void previewTitleFile(PictureBox* box, const QString& titleFolder, const QString& entry, PreviewMaker& previews);

} // namespace ortivue
