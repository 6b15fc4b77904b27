#pragma once

#include <thread>

namespace ortivue {

// Reads the system's fonts on a thread of its own while the program opens its databases:
// the first text a window draws otherwise waits for fontconfig to read its configuration
// and list every font, which a plain window without text never pays for. Qt's font
// database may be used from any thread; the window's own first text then finds the list
// made (or waits for it to be finished). Made after the application object; the thread is
// joined when this goes.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace ortivue
