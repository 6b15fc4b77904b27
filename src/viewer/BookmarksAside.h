#pragma once

#include "workstation/ProgramRecords.h"

#include <functional>
#include <utility>

namespace ortivue {

// The bookmark window stays on top of every window, so it steps aside while a viewer,
// slideshow or dialog takes the screen, and comes back afterwards when it is open then
// (the dialog may have opened it).
class BookmarksAside {
public:
    using ShowBookmarks = std::function<void(bool visible)>;

    BookmarksAside(const GlobalModule& globals, ShowBookmarks showBookmarks)
        : globals_(globals)
        , showBookmarks_(std::move(showBookmarks))
    {
        if (globals_.BookMark_Open && showBookmarks_)
            showBookmarks_(false);
    }
    ~BookmarksAside()
    {
        if (globals_.BookMark_Open && showBookmarks_)
            showBookmarks_(true);
    }
    BookmarksAside(const BookmarksAside&) = delete;
    BookmarksAside& operator=(const BookmarksAside&) = delete;

private:
    const GlobalModule& globals_;
    ShowBookmarks showBookmarks_;
};

} // namespace ortivue
