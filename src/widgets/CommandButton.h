#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace ortivue {

// A dialog's command button at its place. It is no auto-default button, so Enter in a text
// box of the dialog does not press it; Enter or Return on the button itself, once it has
// the focus, presses it, as Space does.
QPushButton* commandButton(QWidget* parent, const QString& text, const QString& name, QRect place);

} // namespace ortivue
