/*
 * Places and styles windows and fills grids. centreOnScreen and makeTopmostWithoutActivation set
 * geometry and flags. keepAboveTopmostWindows finds a shown stays-on-top window, preferring the
 * active one, then gives the dialog the same flag and makes that window its transient parent; it
 * must run before the dialog shows. Skin_Load paints a panel's background with a skin picture and
 * picks black or white text through readableTextOn. Grid_Clear blanks a 1-based block of cells,
 * resizes the row count and moves the current cell.
 */
#include "widgets/WindowPlacement.h"

#include "workstation/SkinFiles.h"

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>
#include <QWindow>

namespace ortivue {

void centreOnScreen(QWidget* window)
{
    // Uses the window's own screen, else the primary one, and that screen's whole geometry; with
    // no screen at all the window stays put. A window larger than the screen overhangs both edges
    // about equally.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void makeTopmostWithoutActivation(QWidget* window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
}

namespace {

bool isShownTopmost(const QWidget* window)
{
    return window->isWindow() && window->isVisible() && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip && window->testAttribute(Qt::WA_WState_Visible) &&
           window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The top-most window a dialog opened now comes from: the active window when it is one,
// else the first one shown.
QWidget* topmostOpener(const QWidget* dialog)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && isShownTopmost(active))
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window != dialog && isShownTopmost(window))
            return window;
    return nullptr;
}

} // namespace

QColor readableTextOn(const QColor& background)
{
    // WCAG relative luminance; black wins where it gives the greater contrast.
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * channel(background.red()) + 0.7152 * channel(background.green()) +
                             0.0722 * channel(background.blue());
    // Contrast ratios against black (luminance 0) and white (luminance 1). For mid grey 128 the
    // luminance is about 0.22, giving 5.3 against black and 3.9 against white, so black wins; a
    // tie also picks black.
    const double withBlack = (luminance + 0.05) / 0.05;
    const double withWhite = 1.05 / (luminance + 0.05);
    return withBlack >= withWhite ? QColor(Qt::black) : QColor(Qt::white);
}

void keepAboveTopmostWindows(QWidget* dialog)
{
    QWidget* opener = topmostOpener(dialog);
    if (!opener)
        return;
    // The flag is set only when missing, since changing the flags of a shown widget re-creates its
    // window and hides it.
    if (!dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!dialog->parentWidget()) {
        dialog->winId(); // the native window exists from here on, so it can name its owner
        if (QWindow* own = dialog->windowHandle(); own && opener->windowHandle())
            own->setTransientParent(opener->windowHandle());
    }
}

void Skin_Load(QWidget* panel, const QString& dataDir, const QString& skinName)
{
    const QString path = skinPicturePath(dataDir, skinName);
    if (path.isEmpty())
        return;
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    QPalette palette = panel->palette();
    palette.setBrush(panel->backgroundRole(), QBrush(picture));
    // Headers carry dark pictures and bodies light ones: the text takes whichever of black
    // and white reads best on the picture's mean colour.
    const QColor mean = picture.toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    const QColor text = readableTextOn(mean);
    palette.setColor(panel->foregroundRole(), text);
    palette.setColor(QPalette::WindowText, text);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void Grid_Clear(QTableWidget* grid, int col, int row, int col2, int row2, int /*action*/, int rows, int col3,
                int row3)
{
    // Bounds are 1-based, inclusive and limited to the grid's current size; cells without an item
    // are skipped.
    for (int r = row; r <= row2 && r <= grid->rowCount(); ++r)
        for (int c = col; c <= col2 && c <= grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r - 1, c - 1))
                item->setText(QString());
    grid->setRowCount(rows);
    // The current cell moves only when (col3, row3) lies inside the resized grid; otherwise no
    // cell is made current here.
    if (row3 >= 1 && row3 <= rows && col3 >= 1 && col3 <= grid->columnCount())
        grid->setCurrentCell(row3 - 1, col3 - 1);
}

} // namespace ortivue
