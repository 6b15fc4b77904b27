#pragma once

#include <QWidget>

namespace ortivue {

class AdjustPanel;

// The panel "조정" as a tool window of `owner`: one per owner, brought to the front when
// asked for again. The caller ties it to its pictures.
AdjustPanel* openAdjustPanelWindow(QWidget& owner);

} // namespace ortivue
