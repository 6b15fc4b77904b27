#pragma once

#include "support/TempFolder.h"

namespace ortivue::test {

// A private SANE configuration that offers only SANE's own "test" backend (test:0, test:1),
// so scans run for real without a scanner. Make it before the SaneSession.
class SaneTestBackend {
public:
    SaneTestBackend();

private:
    TempFolder folder_;
};

} // namespace ortivue::test
