#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

class Workstation;
class frmPicShow;

// Opens the enlarged viewer on picture files, the way a window hands its pictures over:
// in layout mode with the first eight files, or as a slideshow of all of them. A file
// that does not load shows why in its box (layout) or is told through the asker and
// left out (slideshow).
// Without `screenshotPath` the viewer is shown modally until it is closed. With it, the
// shown and painted window is saved there as PNG and closed at once.
// Returns 0; 1 when there is nothing to show or the screenshot cannot be written.
int showPicturesCommand(Workstation& workstation, const QStringList& files, bool slideshow,
                        const QString& screenshotPath = {});

// The loading half of the command: decodes the files on all cores, each at its box's size,
// and sets `viewer` up to show them (not shown yet). Returns how many pictures were handed
// over.
int handPicturesToViewer(frmPicShow& viewer, Workstation& workstation, const QStringList& files, bool slideshow);

} // namespace ortivue
