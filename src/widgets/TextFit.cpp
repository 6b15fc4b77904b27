/*
 * Shrinks fonts in 0.5-point steps until text fits a width, down to 5 points for labels and 7
 * points for tables. `fitLabelOnHolder` works out the room to the right of a label within its
 * parent and shrinks the label's font to fit. `fitColumnsWhole` sizes the table's columns to their
 * full text and shrinks the table's and header's font until the first `inSight` columns fit the
 * viewport.
 */
#include "widgets/TextFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>

namespace ortivue {

namespace {
constexpr qreal kSmallestPoints = 5;
constexpr qreal kStepPoints = 0.5;
constexpr qreal kSmallestTablePoints = 7;

int widthOfColumns(const QTableWidget* table, int count)
{
    // Sums the first `count` columns, stopping at the table's column count.
    int total = 0;
    for (int column = 0; column < count && column < table->columnCount(); ++column)
        total += table->columnWidth(column);
    return total;
}
} // namespace

void shrinkFontToFit(QWidget* widget, const QString& text, int room)
{
    QFont font = widget->font();
    // The loop stops once the text fits or the next step would go below 5 points. For example, 9
    // points can go down at most 8 steps, to 5 points. The font is set even when it is unchanged.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() - kStepPoints >= kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - kStepPoints);
    widget->setFont(font);
}

void fitLabelOnHolder(QLabel* label, QPoint at, int margin)
{
    const QWidget* holder = label->parentWidget();
    // For example, a 300-wide holder with `at.x()` 20 and margin 10 leaves 270, never less than 0.
    const int room = qMax(0, (holder ? holder->width() : label->width()) - at.x() - margin);
    // The space the label adds around its text; it is subtracted so that only the text is fitted.
    const int frame = label->sizeHint().width() - label->fontMetrics().horizontalAdvance(label->text());
    if (label->sizeHint().width() > room)
        shrinkFontToFit(label, label->text(), room - frame);
    const QSize wanted = label->sizeHint();
    // The width is capped at the room even when the font has reached its smallest size.
    label->setGeometry(QRect(at, QSize(qMin(wanted.width(), room), wanted.height())));
}

void fitColumnsWhole(QTableWidget* table, int inSight)
{
    // Without eliding, resizing to contents measures the full text.
    table->setTextElideMode(Qt::ElideNone);
    table->resizeColumnsToContents();
    // A list longer than the table gets a scroll bar, which takes its width from the room.
    auto room = [table] {
        // Evaluated on every step, because a smaller font shortens the rows and can make the
        // scroll bar unnecessary.
        const bool scrolls = table->verticalHeader()->length() > table->viewport()->height();
        const bool shown = table->verticalScrollBar()->isVisible();
        return table->viewport()->width() - (scrolls && !shown ? table->verticalScrollBar()->sizeHint().width() : 0);
    };
    QFont font = table->font();
    while (widthOfColumns(table, inSight) > room() &&
           font.pointSizeF() - kStepPoints >= kSmallestTablePoints) {
        font.setPointSizeF(font.pointSizeF() - kStepPoints);
        table->setFont(font);
        // The header's text also counts in the column widths, so the header shrinks too.
        table->horizontalHeader()->setFont(font);
        table->resizeColumnsToContents();
    }
}

} // namespace ortivue
