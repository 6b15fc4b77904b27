#include "widgets/MessageBoxAsker.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ortivue {

namespace {

QMessageBox::Icon toIcon(AskIcon icon)
{
    switch (icon) {
    case AskIcon::Information:
        return QMessageBox::Information;
    case AskIcon::Warning:
        return QMessageBox::Warning;
    case AskIcon::Critical:
        return QMessageBox::Critical;
    case AskIcon::Question:
        return QMessageBox::Question;
    case AskIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(AskButtons buttons)
{
    switch (buttons) {
    case AskButtons::Ok:
        return QMessageBox::Ok;
    case AskButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case AskButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case AskButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case AskButtons::NoCancel:
        return QMessageBox::No | QMessageBox::Cancel;
    case AskButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case AskButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toButton(AskAnswer answer)
{
    switch (answer) {
    case AskAnswer::Ok:
        return QMessageBox::Ok;
    case AskAnswer::Cancel:
        return QMessageBox::Cancel;
    case AskAnswer::Yes:
        return QMessageBox::Yes;
    case AskAnswer::No:
        return QMessageBox::No;
    case AskAnswer::Retry:
        return QMessageBox::Retry;
    case AskAnswer::Abort:
        return QMessageBox::Abort;
    case AskAnswer::Ignore:
        return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

AskAnswer fromButton(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return AskAnswer::Yes;
    case QMessageBox::No:
        return AskAnswer::No;
    case QMessageBox::Cancel:
        return AskAnswer::Cancel;
    case QMessageBox::Retry:
        return AskAnswer::Retry;
    case QMessageBox::Abort:
        return AskAnswer::Abort;
    case QMessageBox::Ignore:
        return AskAnswer::Ignore;
    default:
        return AskAnswer::Ok;
    }
}

QString titleOf(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

} // namespace

AskAnswer MessageBoxAsker::ask(const Question& question)
{
    QMessageBox box(toIcon(question.icon), titleOf(question.title), question.text, toButtons(question.buttons),
                    parent_);
    if (question.defaultAnswer)
        box.setDefaultButton(toButton(*question.defaultAnswer));
    return fromButton(box.exec());
}

std::optional<QString> MessageBoxAsker::input(const InputRequest& request)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, titleOf(request.title), request.prompt, QLineEdit::Normal,
                                               request.initialText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace ortivue
