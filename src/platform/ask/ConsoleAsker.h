#pragma once

#include "platform/ask/Asker.h"

namespace ortivue {

// For runs with nobody at the screen (a screenshot run): every question is written to
// standard error and answered with its preselected answer, or declined, so the run
// never waits for a button press.
class ConsoleAsker : public Asker {
public:
    AskAnswer ask(const Question& question) override;
    std::optional<QString> input(const InputRequest& request) override;
};

} // namespace ortivue
