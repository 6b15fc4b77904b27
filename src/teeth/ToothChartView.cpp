/*
 * Draws both arches of one dentition as tooth outlines and turns left clicks into a chosen set.
 * row gives each arch in viewing order and toothRect lays it out from the widget's current size.
 * toothAt and paintEvent both work from toothRect, so hit-testing and drawing share one layout.
 * The chosen set holds FDI numbers independently of the shown dentition, and every change to it
 * repaints and emits chosenChanged.
 */
#include "teeth/ToothChartView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ortivue {

namespace {

// Spacing in pixels: kMargin around the chart, kGap between neighbouring teeth, and kMidlineGap
// both between a row's two halves and between the upper and lower rows.
constexpr qreal kMargin = 12;
constexpr qreal kGap = 4;
constexpr qreal kMidlineGap = 14;

// A molar is drawn wider than an incisor.
qreal relativeWidth(int fdi)
{
    // Widths are in incisor units: permanent places 6-8 are 1.4 and 4-5 are 1.15, deciduous places
    // 4-5 are 1.3. A permanent quadrant sums to 3 + 2.3 + 4.2 = 9.5 units.
    const int place = fdi % 10;
    if (ToothNumber::isDeciduous(fdi))
        return place >= 4 ? 1.3 : 1.0;
    return place >= 6 ? 1.4 : (place >= 4 ? 1.15 : 1.0);
}

} // namespace

ToothChartView::ToothChartView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(480, 220);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToothChartView::sizeHint() const
{
    return {640, 260};
}

void ToothChartView::setDeciduous(bool deciduous)
{
    if (deciduous_ == deciduous)
        return;
    deciduous_ = deciduous;
    update();
}

void ToothChartView::setNumbering(ToothNumber::Numbering numbering)
{
    numbering_ = numbering;
    update();
}

QList<int> ToothChartView::chosen() const
{
    // QSet has no order, so the list is sorted ascending before it is returned.
    QList<int> teeth(chosen_.begin(), chosen_.end());
    std::sort(teeth.begin(), teeth.end());
    return teeth;
}

void ToothChartView::setChosen(const QList<int>& teeth)
{
    // Replaces rather than merges, dropping invalid numbers silently, and signals even when the
    // set ends up unchanged.
    chosen_.clear();
    for (int tooth : teeth)
        if (ToothNumber::isValid(tooth))
            chosen_.insert(tooth);
    update();
    emit chosenChanged();
}

void ToothChartView::toggleGroup(const QList<int>& teeth)
{
    // An empty group counts as all chosen, so it removes nothing but still repaints and signals.
    const bool allChosen = std::all_of(teeth.begin(), teeth.end(), [this](int t) { return chosen_.contains(t); });
    for (int tooth : teeth) {
        if (allChosen)
            chosen_.remove(tooth);
        else
            chosen_.insert(tooth);
    }
    update();
    emit chosenChanged();
}

QList<int> ToothChartView::row(bool upper) const
{
    if (upper)
        return ToothNumber::arch(true, deciduous_);
    // Facing the patient the lower right quadrant is on the left, read back to front.
    QList<int> right = ToothNumber::quadrant(4, deciduous_);
    QList<int> left = ToothNumber::quadrant(3, deciduous_);
    std::reverse(right.begin(), right.end());
    std::reverse(left.begin(), left.end());
    return right + left;
}

QRectF ToothChartView::toothRect(int fdi) const
{
    for (const bool upper : {true, false}) {
        const QList<int> teeth = row(upper);
        if (!teeth.contains(fdi))
            continue;
        qreal units = 0;
        for (int tooth : teeth)
            units += relativeWidth(tooth);
        // At 640 x 260 with 16 permanent teeth: usable = 640 - 24 - 14 - 60 = 542 and unit = 542 /
        // 19 ≈ 28.5, so a molar is about 40 wide; each row is (260 - 24 - 14) / 2 = 111 high.
        const qreal usable = width() - 2 * kMargin - kMidlineGap - kGap * (teeth.size() - 1);
        const qreal unit = usable / units;
        const qreal rowHeight = (height() - 2 * kMargin - kMidlineGap) / 2;
        const qreal top = upper ? kMargin : kMargin + rowHeight + kMidlineGap;
        qreal x = kMargin;
        for (qsizetype i = 0; i < teeth.size(); ++i) {
            // The midline gap comes before the first tooth of the patient's left half, at index 8
            // of 16 or 5 of 10.
            if (i == teeth.size() / 2)
                x += kMidlineGap;
            const qreal w = unit * relativeWidth(teeth.at(i));
            if (teeth.at(i) == fdi)
                return {x, top, w, rowHeight};
            x += w + kGap;
        }
    }
    // A number in neither shown row, such as one from the other dentition, gets a null rectangle.
    return {};
}

int ToothChartView::toothAt(const QPointF& point) const
{
    for (const bool upper : {true, false})
        for (int tooth : row(upper))
            if (toothRect(tooth).contains(point))
                return tooth;
    return 0;
}

void ToothChartView::mousePressEvent(QMouseEvent* event)
{
    const int tooth = toothAt(event->position());
    if (event->button() != Qt::LeftButton || tooth == 0)
        return QWidget::mousePressEvent(event);
    // remove returns false when the tooth was not chosen, so this one call toggles it.
    if (!chosen_.remove(tooth))
        chosen_.insert(tooth);
    update();
    emit chosenChanged();
}

void ToothChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QPen midline(palette().mid().color(), 1, Qt::DashLine);
    painter.setPen(midline);
    painter.drawLine(QPointF(width() / 2.0, kMargin / 2), QPointF(width() / 2.0, height() - kMargin / 2));
    painter.drawLine(QPointF(kMargin / 2, height() / 2.0), QPointF(width() - kMargin / 2, height() / 2.0));
    for (const bool upper : {true, false}) {
        for (int tooth : row(upper)) {
            const QRectF box = toothRect(tooth);
            // A crown toward the bite, a root away from it.
            QPainterPath shape;
            // The crown takes 45% of the box at the biting edge, which is the bottom for upper
            // teeth and the top for lower ones. The root box overlaps it, and simplified() merges
            // the two into one outline.
            const qreal crown = box.height() * 0.45;
            const QRectF crownBox = upper ? QRectF(box.left(), box.bottom() - crown, box.width(), crown)
                                          : QRectF(box.left(), box.top(), box.width(), crown);
            shape.addRoundedRect(crownBox, box.width() * 0.3, crown * 0.3);
            const QRectF rootBox = upper ? QRectF(box.left() + box.width() * 0.2, box.top() + box.height() * 0.15,
                                                  box.width() * 0.6, box.height() * 0.45)
                                         : QRectF(box.left() + box.width() * 0.2, box.top() + crown, box.width() * 0.6,
                                                  box.height() * 0.4);
            shape.addRoundedRect(rootBox, box.width() * 0.25, box.width() * 0.25);
            const bool chosen = chosen_.contains(tooth);
            painter.setPen(QPen(palette().text().color(), chosen ? 2 : 1));
            painter.setBrush(chosen ? palette().highlight() : palette().button());
            painter.drawPath(shape.simplified());
            painter.setPen(chosen ? palette().highlightedText().color() : palette().buttonText().color());
            painter.drawText(crownBox, Qt::AlignCenter, ToothNumber::display(tooth, numbering_));
        }
    }
}

} // namespace ortivue
