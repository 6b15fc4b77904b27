/*
 * Implements Asker with modal QMessageBox and QInputDialog. The question's icon, buttons and
 * default answer are mapped onto Qt's enums, the box is kept above topmost windows and run with
 * exec(), and the pressed button is mapped back. An empty title falls back to the application's
 * display name. The input dialog is widened to show its proposed text, and a dialog that is not
 * accepted yields no value.
 */
#include "widgets/MessageBoxAsker.h"

#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace ortivue {

namespace {

// AskIcon::None, and any value outside the listed cases, gives no icon.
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

// A value outside the listed cases falls back to a lone Ok button.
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

// Takes exec()'s int result. Ok, and any value not listed, reads as AskAnswer::Ok.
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

// An input box proposing a long text (a file path) is made wide enough to show it whole,
// up to most of the screen's width.
void widenToShowText(QInputDialog& dialog, const QString& text)
{
    // Polishing first settles the font and style the dialog will show with, so the measurement
    // matches what is drawn.
    dialog.ensurePolished();
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    // Caps the width at 90% of the screen's available width, or 1200 pixels when no screen is
    // known. E.g. a screen 1920 wide allows 1728.
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : 1200;
    const QFontMetrics metrics(dialog.font());
    // Four M widths leave slack past the end of the text, and the style's left margin is counted
    // twice to cover both sides.
    const int wanted = metrics.horizontalAdvance(text + QStringLiteral("MMMM")) + 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // Never narrower than the dialog's own size hint and never wider than the cap; the height
    // stays the hint's.
    dialog.resize(qMin(widest, qMax(dialog.sizeHint().width(), wanted)), dialog.sizeHint().height());
}

} // namespace

AskAnswer MessageBoxAsker::ask(const Question& question)
{
    QMessageBox box(toIcon(question.icon), titleOf(question.title), question.text, toButtons(question.buttons),
                    parent_);
    // Without a default answer, the box's own choice of default button stands.
    if (question.defaultAnswer)
        box.setDefaultButton(toButton(*question.defaultAnswer));
    keepAboveTopmostWindows(&box);
    return fromButton(box.exec());
}

std::optional<QString> MessageBoxAsker::input(const InputRequest& request)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(titleOf(request.title));
    dialog.setLabelText(request.prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(request.initialText);
    widenToShowText(dialog, request.initialText);
    keepAboveTopmostWindows(&dialog);
    // Any close other than acceptance, such as Cancel or Escape, gives no value. An accepted empty
    // text still comes back as an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace ortivue
