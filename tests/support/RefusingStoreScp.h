#pragma once

#include "support/TempFolder.h"

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace ortivue::test {

// A storage archive on the loopback address that answers C-STORE with a failure status
// (A700, out of resources) for objects whose Image Comments contain "REFUSE" and stores
// the others. It runs on its own thread until the object goes.
class RefusingStoreScp {
public:
    static constexpr const char* kAeTitle = "REFUSINGSCP";

    RefusingStoreScp();
    ~RefusingStoreScp();

    QString address() const;
    int storedCount() const;

private:
    class Scp;
    TempFolder folder_;
    std::unique_ptr<Scp> scp_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace ortivue::test
