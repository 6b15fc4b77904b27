#include "widgets/WindowPlacement.h"

#include "workstation/SkinFiles.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

namespace ortivue {

void centreOnScreen(QWidget* window)
{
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
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void Grid_Clear(QTableWidget* grid, int col, int row, int col2, int row2, int /*action*/, int rows, int col3,
                int row3)
{
    for (int r = row; r <= row2 && r <= grid->rowCount(); ++r)
        for (int c = col; c <= col2 && c <= grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r - 1, c - 1))
                item->setText(QString());
    grid->setRowCount(rows);
    if (row3 >= 1 && row3 <= rows && col3 >= 1 && col3 <= grid->columnCount())
        grid->setCurrentCell(row3 - 1, col3 - 1);
}

} // namespace ortivue
