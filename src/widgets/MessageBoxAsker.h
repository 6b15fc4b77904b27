#pragma once

#include "platform/ask/Asker.h"

class QWidget;

namespace ortivue {

// Asks with real Qt message and input boxes. A question without a title carries the
// application's title, as the workstation's message boxes always have.
class MessageBoxAsker : public Asker {
public:
    explicit MessageBoxAsker(QWidget* parent = nullptr) : parent_(parent) {}

    AskAnswer ask(const Question& question) override;
    std::optional<QString> input(const InputRequest& request) override;

private:
    QWidget* parent_;
};

} // namespace ortivue
