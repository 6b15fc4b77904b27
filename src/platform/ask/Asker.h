#pragma once

#include <QString>
#include <optional>

namespace ortivue {

enum class AskIcon { None, Information, Warning, Critical, Question };
enum class AskButtons { Ok, OkCancel, YesNo, YesNoCancel, NoCancel, RetryCancel, AbortRetryIgnore };
enum class AskAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// One message box: what the user reads and which buttons answer it.
struct Question {
    QString text;
    QString title;
    AskIcon icon = AskIcon::None;
    AskButtons buttons = AskButtons::Ok;
    // The preselected answer; empty means the first button of the set.
    std::optional<AskAnswer> defaultAnswer;
};

// One input box: a prompt and the text the box starts with.
struct InputRequest {
    QString prompt;
    QString title;
    QString initialText;
};

// The one seam through which the workstation asks or tells the user anything.
// Windows get a message-box implementation; tests script the answers and read what was asked.
class Asker {
public:
    virtual ~Asker();

    virtual AskAnswer ask(const Question& question) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;

    // A plain message with an OK button.
    void tell(const QString& text, const QString& title = {}, AskIcon icon = AskIcon::None);
    bool askYesNo(const QString& text, const QString& title, AskIcon icon,
                  AskAnswer defaultAnswer = AskAnswer::Yes);
};

} // namespace ortivue
