#pragma once

#include <QStringList>

namespace ortivue {

class Workstation;

// Picture files opened into a holder (a capture slot, the board, the bookmark window) are
// checked against what the register recorded when they were filed. Size and time of writing
// come first; only a file that differs in them is hashed, so an ordinary opening costs one
// query and a look at each file. A file whose bytes are no longer those that were filed is
// still shown; the user is told once per session, and an audit line lists it for --verify.
namespace OpenedPictureCheck {

// Returns the files found changed since they were filed and not told before.
QStringList check(Workstation& workstation, const QStringList& paths);

} // namespace OpenedPictureCheck

} // namespace ortivue
