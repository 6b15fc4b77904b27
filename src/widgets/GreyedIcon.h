#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

namespace ortivue {

// The icon's picture at `size` for its normal state, and a greyed copy for its disabled
// state: grey levels pulled most of the way to the button face's, so a locked button reads
// as locked even where the picture has little colour of its own to lose.
QIcon withGreyedDisabledState(const QIcon& icon, QSize size, const QColor& face);

} // namespace ortivue
