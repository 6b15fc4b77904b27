#pragma once

namespace ortivue {

class Asker;
struct CaptureState;

// Whether capture slots 1 to 8 may be emptied: true when none holds a picture that was
// never filed, or when the user agrees to lose those pictures.
bool mayDiscardUnfiledPictures(const CaptureState& state, Asker& asker);

} // namespace ortivue
