/*
 * Builds a frameless tool window holding one raised, centred text panel with a fixed caption. The
 * window is made topmost without activation, centred on its screen each time it is shown, and
 * closed by any mouse press. The panel passes mouse presses through to the window's own handler,
 * and its look comes from a skin loaded out of the data folder.
 */
#include "app/frmMainPic.h"

#include "widgets/WindowPlacement.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ortivue {

frmMainPic::frmMainPic(const QString& dataDir, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMainPic"));
    makeTopmostWithoutActivation(this);
    auto* panel = new QLabel(captionText(), this);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMargin(24);
    // A click anywhere on the panel closes the window, so the panel lets it through.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    Skin_Load(panel, dataDir, QStringLiteral("켑쳐_Main"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    resize(420, 300);
}

QString frmMainPic::captionText()
{
    return QStringLiteral("Ortivue II\n\n"
                          "Ortivue 개발팀\n"
                          "TEL : 02-555-0100\n"
                          "FAX : 02-555-0101\n\n\n"
                          "Ortivue II\n\n"
                          "https://ortivue.example");
}

void frmMainPic::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The press is accepted before closing so that it does not travel on to a parent widget.
    close();
}

void frmMainPic::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The base show handler runs first and the window is then centred, on every show rather than
    // only the first.
    centreOnScreen(this);
}

} // namespace ortivue
