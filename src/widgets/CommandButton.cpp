#include "widgets/CommandButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace ortivue {

namespace {

// A button outside the dialog's default-button rule: it answers Enter only while it holds
// the focus. The key that moved the focus onto it went to the box the user typed in, so it
// never presses the button as well.
class EnterPressedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && modifiers == Qt::NoModifier) {
            if (!event->isAutoRepeat())
                click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

QPushButton* commandButton(QWidget* parent, const QString& text, const QString& name, QRect place)
{
    auto* command = new EnterPressedButton(text, parent);
    command->setObjectName(name);
    command->setGeometry(place);
    command->setAutoDefault(false);
    return command;
}

} // namespace ortivue
