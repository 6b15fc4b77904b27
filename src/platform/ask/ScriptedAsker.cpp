/*
 * Records every question and input request in order, and answers them from queues in the order the
 * script queued them.
 */
#include "platform/ask/ScriptedAsker.h"

namespace ortivue {

namespace {
// The refusing button of each set, used once the answer queue is empty.
AskAnswer declining(AskButtons buttons)
{
    switch (buttons) {
    case AskButtons::Ok:
        return AskAnswer::Ok;
    case AskButtons::YesNo:
        return AskAnswer::No;
    case AskButtons::OkCancel:
    case AskButtons::YesNoCancel:
    case AskButtons::NoCancel:
    case AskButtons::RetryCancel:
        return AskAnswer::Cancel;
    case AskButtons::AbortRetryIgnore:
        return AskAnswer::Abort;
    }
    return AskAnswer::Ok;
}
} // namespace

AskAnswer ScriptedAsker::ask(const Question& question)
{
    questions_.append(question);
    // A box with only OK takes no scripted answer, so queued answers stay for the next real
    // choice.
    if (question.buttons == AskButtons::Ok)
        return AskAnswer::Ok;
    if (!answers_.empty()) {
        const AskAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return declining(question.buttons);
}

std::optional<QString> ScriptedAsker::input(const InputRequest& request)
{
    inputRequests_.append(request);
    if (inputs_.empty())
        return std::nullopt;
    const auto [typed, text] = inputs_.front();
    inputs_.pop_front();
    // A queued cancel and an empty queue both return nothing.
    if (!typed)
        return std::nullopt;
    return text;
}

// Empties both the scripts and the records, so a test can start a fresh exchange.
void ScriptedAsker::clear()
{
    answers_.clear();
    inputs_.clear();
    questions_.clear();
    inputRequests_.clear();
}

} // namespace ortivue
