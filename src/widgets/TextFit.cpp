#include "widgets/TextFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

namespace ortivue {

namespace {
constexpr qreal kSmallestPoints = 5;
constexpr qreal kStepPoints = 0.5;
constexpr int kNarrowestColumn = 24;
} // namespace

void shrinkFontToFit(QWidget* widget, const QString& text, int room)
{
    QFont font = widget->font();
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() - kStepPoints >= kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - kStepPoints);
    widget->setFont(font);
}

void fitColumnsToWidth(QTableWidget* table)
{
    table->resizeColumnsToContents();
    const int columns = table->columnCount();
    int total = 0;
    for (int column = 0; column < columns; ++column)
        total += table->columnWidth(column);
    const int room = table->viewport()->width();
    if (total <= room || total == 0)
        return;
    int used = 0;
    for (int column = 0; column < columns; ++column) {
        const int last = column == columns - 1;
        const int width = last ? room - used : table->columnWidth(column) * room / total;
        table->setColumnWidth(column, std::max(kNarrowestColumn, width));
        used += table->columnWidth(column);
    }
}

} // namespace ortivue
