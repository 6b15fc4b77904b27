#pragma once

#include <QString>

namespace ortivue {

class PreviewMaker;
class Workstation;

// Tells the user, once a session for each folder, that the stored previews of its
// pictures cannot be written: every list still shows them, read from the full files, and
// may be slower for it.
void tellPreviewFolderUnwritable(Workstation& workstation, const QString& folder);

// Tells the user so of every folder that `previews` finds it cannot write.
void tellWhenPreviewsUnavailable(Workstation& workstation, PreviewMaker& previews);

} // namespace ortivue
