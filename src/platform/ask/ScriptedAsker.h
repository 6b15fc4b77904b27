#pragma once

#include "platform/ask/Asker.h"

#include <QList>
#include <deque>

namespace ortivue {

// Answers questions from a prepared script and keeps what was asked, so that tests
// can check the exact texts, titles, icons and buttons. A question with no scripted
// answer is declined (No, Cancel, Abort), so a test that forgot a script never loops
// in a retry question.
class ScriptedAsker : public Asker {
public:
    AskAnswer ask(const Question& question) override;
    std::optional<QString> input(const InputRequest& request) override;

    void queueAnswer(AskAnswer answer) { answers_.push_back(answer); }
    // A text the user types, or nothing for a cancelled box.
    void queueInput(std::optional<QString> text) { inputs_.push_back({text.has_value(), text.value_or(QString())}); }

    const QList<Question>& questions() const { return questions_; }
    const QList<InputRequest>& inputRequests() const { return inputRequests_; }
    void clear();

private:
    std::deque<AskAnswer> answers_;
    std::deque<std::pair<bool, QString>> inputs_;
    QList<Question> questions_;
    QList<InputRequest> inputRequests_;
};

} // namespace ortivue
