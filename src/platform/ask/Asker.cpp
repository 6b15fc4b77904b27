/*
 * Both convenience calls build a Question and go through the subclass's ask, so every
 * implementation sees and records them.
 */
#include "platform/ask/Asker.h"

namespace ortivue {

Asker::~Asker() = default;

void Asker::tell(const QString& text, const QString& title, AskIcon icon)
{
    ask(Question{text, title, icon, AskButtons::Ok, {}});
}

bool Asker::askYesNo(const QString& text, const QString& title, AskIcon icon, AskAnswer defaultAnswer)
{
    return ask(Question{text, title, icon, AskButtons::YesNo, defaultAnswer}) == AskAnswer::Yes;
}

} // namespace ortivue
