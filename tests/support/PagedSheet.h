#pragma once

#include "platform/sheet/Sheet.h"

namespace ortivue::test {

// `pages` pages on A4 at the default margins: one text row per page, "쪽 N page".
Sheet sheetOfPages(int pages);

} // namespace ortivue::test
