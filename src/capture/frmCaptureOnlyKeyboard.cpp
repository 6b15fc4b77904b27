#include "capture/frmCaptureOnly.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ortivue {

namespace {

bool isCaptureKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F8;
}

} // namespace

bool frmCaptureOnly::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);

    if (widget == textBox_ && textBox_->isVisible()) {
        if (type == QEvent::KeyRelease && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            drawTextBox();
            return true;
        }
        if (type == QEvent::KeyRelease && key->key() == Qt::Key_Escape) {
            textBox_->hide();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (!isCaptureKey(key->key()) || textBox_->isVisible())
        return QWidget::eventFilter(watched, event);
    // Consumed in both directions so no focused button clicks itself. The release acts, and
    // only for a press this window saw: the Enter that closed another window arrives here as
    // a release alone.
    if (key->isAutoRepeat())
        return true;
    if (type == QEvent::KeyPress)
        captureKeysDown_.insert(key->key());
    else if (captureKeysDown_.remove(key->key()))
        CaptureCom_Click(CaptureButton);
    return true;
}

} // namespace ortivue
