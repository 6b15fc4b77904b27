#pragma once

#include <QList>
#include <QString>

namespace ortivue {

class PictureBox;
class Workstation;

// The teeth of a filed picture on the strip at the foot of its holder, as the capture slots
// show them; on the holder, never in the picture.
void showTeethLabel(PictureBox* holder, const QString& text);

// Labels each holder with the teeth of the filed picture it shows (known by the register key
// its picture carries), all read in one query; holders of other pictures show none.
void showHoldersTeeth(Workstation& workstation, const QList<PictureBox*>& holders);

} // namespace ortivue
