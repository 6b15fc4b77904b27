#pragma once

namespace ortivue {

class BookmarkList;
class Workstation;

// BookMark_Search: the list becomes the filed pictures of the patient Sel_ChtNo, of the
// visit Sel_Ymd when that is a whole YYYYMMDD date, newest first. No patient leaves the
// list empty; a register that cannot be read is told in a message and leaves it empty too.
// A picture name that would leave the picture folder is passed over.
bool BookMark_Search(Workstation& workstation, BookmarkList& list);

} // namespace ortivue
