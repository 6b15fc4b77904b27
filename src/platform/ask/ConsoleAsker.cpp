/*
 * Writes each question or prompt to standard error and answers at once: with the preselected
 * answer if there is one, otherwise by declining.
 */
#include "platform/ask/ConsoleAsker.h"

#include <cstdio>

namespace ortivue {

AskAnswer ConsoleAsker::ask(const Question& question)
{
    std::fprintf(stderr, "ortivue: %s%s%s\n", qPrintable(question.title), question.title.isEmpty() ? "" : ": ",
                 qPrintable(question.text));
    if (question.defaultAnswer)
        return *question.defaultAnswer;
    // With no preselected answer: Ok for a lone OK button, No for yes/no, Abort for
    // abort/retry/ignore, and Cancel for every set that has it.
    switch (question.buttons) {
    case AskButtons::Ok:
        return AskAnswer::Ok;
    case AskButtons::YesNo:
        return AskAnswer::No;
    case AskButtons::AbortRetryIgnore:
        return AskAnswer::Abort;
    case AskButtons::OkCancel:
    case AskButtons::YesNoCancel:
    case AskButtons::NoCancel:
    case AskButtons::RetryCancel:
        return AskAnswer::Cancel;
    }
    return AskAnswer::Ok;
}

std::optional<QString> ConsoleAsker::input(const InputRequest& request)
{
    std::fprintf(stderr, "ortivue: %s\n", qPrintable(request.prompt));
    // Every input box is treated as cancelled.
    return std::nullopt;
}

} // namespace ortivue
