#pragma once

#include <functional>

namespace ortivue {

class Sheet;
class Workstation;
class frmCaptureOnly;

// The capture window's "프린터 출력": asks whether the selected or all pictures print, shows
// the busy panel while their sheet is made, and hands the sheet to `showPreview`, which
// shows the print preview modally. Cancel, or nothing to print, ends without a preview.
// Answers whether the preview was shown.
bool runPrintSelection(Workstation& workstation, frmCaptureOnly& window,
                       const std::function<void(Sheet& sheet)>& showPreview);

} // namespace ortivue
