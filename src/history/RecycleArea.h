#pragma once

#include <QDateTime>
#include <QString>

namespace ortivue {

class Asker;
class PictureHistory;

// The recycle area of the picture folder as a whole: giving back files whose delete never
// committed, and emptying it of what was deleted long ago.
namespace RecycleArea {

// A file that a killed workstation moved into the recycle area without recording the delete
// (or after it recorded a restore) goes back to its name when that name is free. Only files
// of processes that no longer run are touched, so a workstation that is deleting beside this
// one keeps its files. Answers how many files went back.
int putBackUnrecorded(PictureHistory& history, const QDateTime& now);

// Removes for good the recycled files deleted more than `days` days before `now`, and their
// recycled rows, after the user confirmed the Korean question. The earlier versions and the
// audit trail stay; the emptying itself is an audit line. Answers how many files were
// removed, or -1 (after telling the user why) when nothing was done.
int emptyOlderThan(PictureHistory& history, Asker& asker, int days, const QDateTime& now);

} // namespace RecycleArea

} // namespace ortivue
