/*
 * Computes and paints the numbered picture transitions. A table built once lists every effect as a
 * family plus two small parameters, and number n picks entry n − 1. frameOf turns one entry and a
 * progress t between 0 and 1 into a TransitionFrame: where the old view moves, and where, how
 * large and how opaque the new view shows. paintTransition calls transitionFrame for that frame,
 * and paintFrame draws it: black first, then the moved old view, then the new view clipped to the
 * frame's region or shape. Region effects work in whole pixels; shape effects use paths with
 * fractional edges.
 */
#include "widgets/Transitions.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace ortivue {

namespace {

// The order of these values matters: transitionName indexes its array of names by them, so a new
// family needs its name at the same place.
enum class Family {
    Wipe, Push, Cover, Uncover, Blinds, Checker, Iris, Split, Dissolve, Zoom,
    Clock, Fade, Bars, Stair, Comb, Wedge, Fan, IrisGrid, CircleGrid
};

// One effect: a family plus two parameters whose meaning depends on that family, as buildKinds
// fills them in; a parameter a family does not use stays 0.
struct Kind {
    Family family;
    int a = 0; // direction, orientation, shape or anchor
    int b = 0; // count, sense or size
};

// Directions of movement: right, left, down, up, then the four diagonals.
constexpr std::array<QPoint, 8> kDirections{{{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                              {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};

// Lists the effects in a fixed order, and a transition number is the entry's position plus one.
// The order is therefore part of the interface: with these loops Fade lands at number 85 and the
// table ends at 113, matching kFadeTransition and kTransitionCount. Adding or moving an entry
// anywhere but the end renumbers every effect after it.
std::vector<Kind> buildKinds()
{
    std::vector<Kind> kinds;
    // Numbers 1 to 32: eight directions for each of wipe, push, cover and uncover, in that order.
    for (Family f : {Family::Wipe, Family::Push, Family::Cover, Family::Uncover})
        for (int d = 0; d < 8; ++d)
            kinds.push_back({f, d, 0});
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int slats : {3, 5, 8, 12, 20})
            kinds.push_back({Family::Blinds, orientation, slats});
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int cells : {4, 6, 8, 12, 16})
            kinds.push_back({Family::Checker, orientation, cells});
    for (int shape = 0; shape < 3; ++shape)
        for (int inward = 0; inward < 2; ++inward)
            kinds.push_back({Family::Iris, shape, inward});
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int inward = 0; inward < 2; ++inward)
            kinds.push_back({Family::Split, orientation, inward});
    for (int cells : {8, 16, 24, 32, 48})
        kinds.push_back({Family::Dissolve, 0, cells});
    for (int anchor = 0; anchor < 9; ++anchor)
        kinds.push_back({Family::Zoom, anchor, 0});
    for (int start = 0; start < 4; ++start)
        for (int sense = 0; sense < 2; ++sense)
            kinds.push_back({Family::Clock, start, sense});
    // The 84 entries above put the single fade at index 84, which is number 85.
    kinds.push_back({Family::Fade, 0, 0});
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int bars : {20, 60})
            kinds.push_back({Family::Bars, orientation, bars});
    for (int corner = 0; corner < 4; ++corner)
        for (int steps : {8, 16})
            kinds.push_back({Family::Stair, corner, steps});
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int teeth : {8, 16})
            kinds.push_back({Family::Comb, orientation, teeth});
    for (int direction = 0; direction < 4; ++direction)
        kinds.push_back({Family::Wedge, direction, 0});
    for (int blades : {2, 4, 8})
        kinds.push_back({Family::Fan, 0, blades});
    for (int cells : {2, 3, 4})
        kinds.push_back({Family::IrisGrid, 0, cells});
    for (int cells : {2, 3})
        kinds.push_back({Family::CircleGrid, 0, cells});
    return kinds;
}

const std::vector<Kind>& kinds()
{
    // Built on the first call and kept for the program's life; C++ runs this initialisation once
    // even when several threads make the first call together.
    static const std::vector<Kind> table = buildKinds();
    return table;
}

// Shapes grow a little past the area so that their soft edge has left it at the end.
constexpr qreal kShapeMargin = 1.05;

// Whole pixels covering the rect; nothing for an empty one.
QRect aligned(const QRectF& rect) { return rect.isEmpty() ? QRect() : rect.toAlignedRect(); }

// Scrambles the bits of x with xor-shifts and multiplications, so that consecutive cell indices
// give scattered values. It is a pure function: the same input always gives the same output.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The first `visible` cells of a fixed shuffle of `count` cells, seeded per effect.
std::vector<bool> shuffledVisible(int count, int visible, quint32 seed)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices by hashed keys gives a shuffle that depends only on count and seed, so every
    // frame of an effect sees the same order. Because each frame shows a prefix of that order, a
    // cell once shown stays shown as t grows. Equal hashes fall back to the index, which keeps the
    // comparison a strict order.
    std::sort(order.begin(), order.end(), [seed](int l, int r) {
        const quint32 hl = mix(static_cast<quint32>(l) * 2654435761U ^ seed);
        const quint32 hr = mix(static_cast<quint32>(r) * 2654435761U ^ seed);
        return hl != hr ? hl < hr : l < r;
    });
    std::vector<bool> shown(static_cast<size_t>(count), false);
    // A visible count of zero or less shows nothing; one above count shows every cell.
    for (int i = 0; i < std::min(visible, count); ++i)
        shown[static_cast<size_t>(order[static_cast<size_t>(i)])] = true;
    return shown;
}

// Cell (column, row) of an even columns × rows grid over area, in fractional pixels; columns and
// rows must be at least 1. For an 800×600 area and a 16×12 grid, each cell is 50×50 and cell (2,
// 1) starts 100 right and 50 down from the area's corner.
QRectF cellRect(const QRectF& area, int columns, int rows, int column, int row)
{
    const qreal cw = area.width() / columns;
    const qreal ch = area.height() / rows;
    return QRectF(area.x() + column * cw, area.y() + row * ch, cw, ch);
}

// The part of `polygon` where a·x + b·y + c ≤ 0 (one step of Sutherland–Hodgman).
QPolygonF clipHalfPlane(const QPolygonF& polygon, qreal a, qreal b, qreal c)
{
    QPolygonF out;
    const auto side = [&](QPointF p) { return a * p.x() + b * p.y() + c; };
    // Walks each edge cur→next, wrapping from the last vertex to the first, and keeps cur when it
    // is inside. Where an edge crosses the line strictly from one side to the other, it adds the
    // crossing point at fraction k = sc/(sc − sn) along the edge; k lies between 0 and 1 because
    // sc and sn have opposite signs. An empty polygon gives an empty one.
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF cur = polygon[i];
        const QPointF next = polygon[(i + 1) % polygon.size()];
        const qreal sc = side(cur);
        const qreal sn = side(next);
        if (sc <= 0)
            out << cur;
        if ((sc < 0 && sn > 0) || (sc > 0 && sn < 0)) {
            const qreal k = sc / (sc - sn);
            out << cur + (next - cur) * k;
        }
    }
    return out;
}

// A filled sector from the centre, in Qt's degrees (0 at three o'clock, positive
// counter-clockwise). A zero sweep gives an empty path, so the first frame of a sweep shows
// nothing of the new view.
QPainterPath pie(QPointF centre, qreal radius, qreal startDegrees, qreal sweepDegrees)
{
    QPainterPath path;
    if (sweepDegrees == 0)
        return path;
    path.moveTo(centre);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startDegrees,
               sweepDegrees);
    path.closeSubpath();
    return path;
}

// A rhombus with its points on the centre's horizontal and vertical lines. With halfWidth w and
// halfHeight h it passes through the corners of a w×h rectangle centred there, since |x|/w + |y|/h
// = ½ + ½ at each corner.
QPainterPath diamond(QPointF centre, qreal halfWidth, qreal halfHeight)
{
    QPainterPath path;
    path.addPolygon(QPolygonF{{centre.x(), centre.y() - halfHeight},
                              {centre.x() + halfWidth, centre.y()},
                              {centre.x(), centre.y() + halfHeight},
                              {centre.x() - halfWidth, centre.y()}});
    path.closeSubpath();
    return path;
}

QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// A shape frame clips the new view by this path instead of by newRegion, which then keeps its
// default of the whole area.
void setShape(TransitionFrame& frame, QPainterPath shape)
{
    frame.usesShape = true;
    frame.newShape = std::move(shape);
}

// Starts from a frame that shows the new view whole, in place and fully opaque; each family
// changes only the fields it needs. halfDiagonal is the distance from the centre to a corner, so a
// circle or sector of that radius covers the area.
TransitionFrame frameOf(const Kind& kind, qreal t, const QRect& areaInt)
{
    const QRectF area(areaInt);
    const qreal w = area.width();
    const qreal h = area.height();
    const QPointF centre = area.center();
    const qreal halfDiagonal = std::hypot(w, h) / 2;

    TransitionFrame frame;
    frame.newTarget = area;
    frame.newRegion = QRegion(areaInt);

    switch (kind.family) {
    case Family::Wipe: {
        const QPoint d = kDirections[static_cast<size_t>(kind.a)];
        // Straight wipes grow a rectangle from one edge. For direction 1 (left), the shown part
        // keeps the right edge and starts t·w before it, so at t = 0.25 on a 400-pixel area it is
        // the rightmost 100 pixels.
        if (d.x() == 0 || d.y() == 0) {
            QRectF shown = area;
            if (d.x() > 0)
                shown.setWidth(t * w);
            else if (d.x() < 0)
                shown.setLeft(area.right() - t * w);
            else if (d.y() > 0)
                shown.setHeight(t * h);
            else
                shown.setTop(area.bottom() - t * h);
            frame.newRegion = QRegion(aligned(shown));
        } else {
            // A diagonal front leaving the starting corner: |x−cx|/w + |y−cy|/h ≤ 2t.
            const qreal cx = d.x() > 0 ? area.left() : area.left() + w;
            const qreal cy = d.y() > 0 ? area.top() : area.top() + h;
            const qreal a = d.x() / w;
            const qreal b = d.y() / h;
            const qreal c = -(a * cx + b * cy) - 2 * t * kShapeMargin;
            QPainterPath path;
            path.addPolygon(clipHalfPlane(QPolygonF(area), a, b, c));
            setShape(frame, path);
        }
        break;
    }
    case Family::Push:
    case Family::Cover: {
        const QPoint d = kDirections[static_cast<size_t>(kind.a)];
        // The new view starts one full area behind the direction of movement and slides into
        // place. For direction 0 (right) on a 400-pixel area it sits 400 pixels left of the area
        // at t = 0 and 200 pixels left at t = 0.5. Cover leaves the old view still beneath it.
        frame.newTarget = area.translated(-d.x() * (1 - t) * w, -d.y() * (1 - t) * h);
        if (kind.family == Family::Push) {
            // Pushed straight, the old view leaves with the new one; pushed diagonally it
            // would uncover two empty corners, so the new view fades in over it instead.
            if (d.x() == 0 || d.y() == 0)
                frame.oldOffset = QPointF(d.x() * t * w, d.y() * t * h);
            else
                frame.newOpacity = t;
        }
        break;
    }
    case Family::Uncover: {
        const QPoint d = kDirections[static_cast<size_t>(kind.a)];
        // The old view slides out while the new one stays in place. The new view is drawn after
        // the old, so without subtracting the moved old rectangle it would hide the old view at
        // once.
        frame.oldOffset = QPointF(d.x() * t * w, d.y() * t * h);
        const QRect movedOld = area.translated(frame.oldOffset).toRect();
        frame.newRegion = QRegion(areaInt).subtracted(QRegion(movedOld));
        break;
    }
    case Family::Blinds: {
        // Orientation 0 stacks kind.b horizontal slats, each opening downward from its top edge;
        // orientation 1 places vertical slats that open rightward. All slats open together.
        QRegion region;
        for (int i = 0; i < kind.b; ++i) {
            const QRectF slat = kind.a == 0 ? cellRect(area, 1, kind.b, 0, i) : cellRect(area, kind.b, 1, i, 0);
            const QRectF shown = kind.a == 0 ? QRectF(slat.x(), slat.y(), slat.width(), t * slat.height())
                                             : QRectF(slat.x(), slat.y(), t * slat.width(), slat.height());
            region += aligned(shown);
        }
        frame.newRegion = region;
        break;
    }
    case Family::Checker: {
        QRegion region;
        for (int row = 0; row < kind.b; ++row)
            for (int column = 0; column < kind.b; ++column) {
                const QRectF cell = cellRect(area, kind.b, kind.b, column, row);
                // Cells whose row + column is even fill during the first half, the others during
                // the second: at t = 0.75 even cells are full and odd cells half full. Orientation
                // 0 fills each cell from its left edge, 1 from its top.
                const qreal part = std::clamp(2 * t - ((row + column) % 2), 0.0, 1.0);
                if (part <= 0)
                    continue;
                region += aligned(kind.a == 0 ? QRectF(cell.x(), cell.y(), part * cell.width(), cell.height())
                                              : QRectF(cell.x(), cell.y(), cell.width(), part * cell.height()));
            }
        frame.newRegion = region;
        break;
    }
    case Family::Iris: {
        const bool inward = kind.b == 1;
        // Outward, the shape grows from nothing at the centre to 1.05 times the area. Inward, it
        // shrinks from that size to nothing and the new view shows outside it, so at t = 0 the
        // shape covers the area and only the old view shows. Shape 0 is a rectangle, 1 a circle
        // through the corners, 2 a rhombus.
        const qreal s = (inward ? 1 - t : t) * kShapeMargin;
        QPainterPath shape;
        if (kind.a == 0)
            shape = rectPath(QRectF(centre.x() - s * w / 2, centre.y() - s * h / 2, s * w, s * h));
        else if (kind.a == 1)
            shape.addEllipse(centre, s * halfDiagonal, s * halfDiagonal);
        else
            shape = diamond(centre, s * w, s * h);
        setShape(frame, inward ? rectPath(area).subtracted(shape) : shape);
        break;
    }
    case Family::Split: {
        const bool inward = kind.b == 1;
        // A band through the centre, s times the area's height (orientation 0, horizontal) or
        // width (orientation 1, vertical). Outward, the new view shows inside the growing band;
        // inward, outside the shrinking one.
        const qreal s = inward ? 1 - t : t;
        const QRectF band = kind.a == 0 ? QRectF(area.left(), centre.y() - s * h / 2, w, s * h)
                                        : QRectF(centre.x() - s * w / 2, area.top(), s * w, h);
        frame.newRegion = inward ? QRegion(areaInt).subtracted(QRegion(band.toRect()))
                                 : QRegion(aligned(band));
        break;
    }
    case Family::Dissolve:
    case Family::Bars: {
        int columns = kind.b;
        // Dissolve keeps its cells near square: kind.b columns and as many rows as the aspect
        // ratio gives, at least one. On 800×600 with 16 columns that is 12 rows and 192 cells, of
        // which 96 show at t = 0.5. Bars replaces this with one column of kind.b rows or one row
        // of kind.b columns.
        int rows = std::max(1, static_cast<int>(std::lround(kind.b * h / std::max<qreal>(w, 1))));
        if (kind.family == Family::Bars) {
            columns = kind.a == 0 ? 1 : kind.b;
            rows = kind.a == 0 ? kind.b : 1;
        }
        const int count = columns * rows;
        const int visible = static_cast<int>(std::floor(t * count));
        // Each effect in the table gets a different seed, so each reveals its cells in its own
        // order. Using floor makes t = 1 the only point where every cell shows.
        const auto shown = shuffledVisible(count, visible, static_cast<quint32>(kind.b * 31 + kind.a + 7));
        QList<QRect> cells;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (shown[static_cast<size_t>(row * columns + column)])
                    cells << aligned(cellRect(area, columns, rows, column, row));
        QRegion region;
        for (const QRect& cell : cells)
            region += cell;
        frame.newRegion = region;
        break;
    }
    case Family::Zoom: {
        // Anchors: centre, four corners, then the middles of the four edges.
        constexpr std::array<QPointF, 9> anchors{{{0.5, 0.5}, {0, 0}, {1, 0}, {0, 1}, {1, 1},
                                                  {0.5, 0}, {0.5, 1}, {0, 0.5}, {1, 0.5}}};
        // The new view is drawn scaled into a rectangle t times the area's size, pinned at the
        // anchor. With anchor (1, 1) it grows from the bottom-right corner and fills the
        // lower-right quarter at t = 0.5. At t = 0 the rectangle is empty, and paintFrame draws no
        // new view.
        const QPointF anchor = anchors[static_cast<size_t>(kind.a)];
        frame.newTarget = QRectF(area.left() + anchor.x() * (1 - t) * w, area.top() + anchor.y() * (1 - t) * h,
                                 t * w, t * h);
        break;
    }
    case Family::Clock: {
        // Start angles in Qt's degrees for twelve, three, six and nine o'clock. Sense 0 gives a
        // negative sweep, which turns clockwise; sense 1 turns counter-clockwise.
        constexpr std::array<qreal, 4> starts{90, 0, 270, 180};
        const qreal sense = kind.b == 0 ? -1 : 1;
        setShape(frame, pie(centre, halfDiagonal * kShapeMargin, starts[static_cast<size_t>(kind.a)],
                            sense * 360 * t));
        break;
    }
    case Family::Fade:
        frame.newOpacity = t;
        break;
    case Family::Stair: {
        const int n = kind.b;
        QRegion region;
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column) {
                // Bits of kind.a mirror the grid: bit 1 starts the steps from the right, bit 2
                // from the bottom. A cell at step i + j shows once that sum is below t·(2n − 1).
                // With n = 8, the corner cell shows as soon as t > 0, and the opposite one, at
                // step 14, once t > 14/15.
                const int i = (kind.a & 1) ? n - 1 - column : column;
                const int j = (kind.a & 2) ? n - 1 - row : row;
                if (i + j < t * (2 * n - 1))
                    region += aligned(cellRect(area, n, n, column, row));
            }
        frame.newRegion = region;
        break;
    }
    case Family::Comb: {
        QRegion region;
        for (int k = 0; k < kind.b; ++k) {
            // Neighbouring strips open from opposite ends: even ones from the left or top, odd
            // ones from the right or bottom, so they mesh like teeth. Orientation 0 gives
            // horizontal strips that open sideways.
            const bool fromStart = k % 2 == 0;
            QRectF strip = kind.a == 0 ? cellRect(area, 1, kind.b, 0, k) : cellRect(area, kind.b, 1, k, 0);
            if (kind.a == 0) {
                const qreal shownWidth = t * strip.width();
                strip = QRectF(fromStart ? strip.left() : strip.right() - shownWidth, strip.top(), shownWidth,
                               strip.height());
            } else {
                const qreal shownHeight = t * strip.height();
                strip = QRectF(strip.left(), fromStart ? strip.top() : strip.bottom() - shownHeight, strip.width(),
                               shownHeight);
            }
            region += aligned(strip);
        }
        frame.newRegion = region;
        break;
    }
    case Family::Wedge: {
        // Each wedge is centred on its axis (up, down, left or right, in that order) and opens by
        // 180·t to each side of it, closing into a full disc at t = 1.
        constexpr std::array<qreal, 4> axes{90, 270, 180, 0};
        const qreal axis = axes[static_cast<size_t>(kind.a)];
        setShape(frame, pie(centre, halfDiagonal * kShapeMargin, axis - 180 * t, 360 * t));
        break;
    }
    case Family::Fan: {
        QPainterPath shape;
        // Each of kind.b sectors starts at its own spoke, the first at twelve o'clock, and sweeps
        // clockwise through t of its share: with 4 blades at t = 0.5, each covers 45°. Winding
        // fill keeps spots where blades touch or overlap filled, where the default odd-even rule
        // would cancel them.
        const qreal blade = 360.0 / kind.b;
        for (int i = 0; i < kind.b; ++i)
            shape.addPath(pie(centre, halfDiagonal * kShapeMargin, 90 - i * blade, -blade * t));
        shape.setFillRule(Qt::WindingFill);
        setShape(frame, shape);
        break;
    }
    case Family::IrisGrid:
    case Family::CircleGrid: {
        QPainterPath shape;
        // Once a shape outgrows its cell it overlaps its neighbours: circles in square cells once
        // t passes about 0.67, rectangles only near the end. Under odd-even filling those overlaps
        // would turn into holes.
        shape.setFillRule(Qt::WindingFill);
        for (int row = 0; row < kind.b; ++row)
            for (int column = 0; column < kind.b; ++column) {
                const QRectF cell = cellRect(area, kind.b, kind.b, column, row);
                const qreal s = t * kShapeMargin;
                if (kind.family == Family::IrisGrid) {
                    shape.addRect(QRectF(cell.center().x() - s * cell.width() / 2,
                                         cell.center().y() - s * cell.height() / 2, s * cell.width(),
                                         s * cell.height()));
                } else {
                    const qreal r = s * std::hypot(cell.width(), cell.height()) / 2;
                    shape.addEllipse(cell.center(), r, r);
                }
            }
        setShape(frame, shape);
        break;
    }
    }
    return frame;
}

void drawWhole(QPainter& painter, const QRectF& target, const QPixmap& view)
{
    // Stretches the whole view into target whatever its size in pixels, so views with any device
    // pixel ratio fill the same rectangle.
    painter.drawPixmap(target, view, QRectF(view.rect()));
}

void drawWhole(QPainter& painter, const QRectF& target, const QImage& view)
{
    painter.drawImage(target, view, QRectF(view.rect()));
}

template <typename View>
void paintFrame(QPainter& painter, const QRect& area, const View& from, const View& to, int number,
                qreal progress)
{
    const TransitionFrame frame = transitionFrame(number, progress, area);
    painter.save();
    // This clip replaces any clip the painter had, and save/restore hands back the painter's clip
    // and opacity afterwards. The black fill shows wherever neither view is drawn, such as the
    // whole area when from is null.
    painter.setClipRect(area);
    painter.fillRect(area, Qt::black);
    // A null old view is skipped and leaves the black fill. A null new view, a zero opacity or an
    // empty target draws nothing new.
    if (!from.isNull())
        drawWhole(painter, QRectF(area).translated(frame.oldOffset), from);
    if (frame.newOpacity > 0 && !frame.newTarget.isEmpty() && !to.isNull()) {
        // The frame's clip is intersected with the area clip, so the new view never spills outside
        // area.
        if (frame.usesShape)
            painter.setClipPath(frame.newShape, Qt::IntersectClip);
        else
            painter.setClipRegion(frame.newRegion, Qt::IntersectClip);
        painter.setOpacity(frame.newOpacity);
        drawWhole(painter, frame.newTarget, to);
    }
    painter.restore();
}

} // namespace

// Number 0 and any number outside 1 to kTransitionCount count as plain.
bool isAnimatedTransition(int number) { return number >= 1 && number <= kTransitionCount; }

QString transitionName(int number)
{
    if (!isAnimatedTransition(number))
        return QStringLiteral("plain");
    static constexpr std::array<const char*, 19> names{
        "wipe", "push", "cover", "uncover", "blinds", "checkerboard", "iris", "split", "dissolve", "zoom",
        "clock", "fade", "bars", "stairs", "comb", "wedge", "fan", "iris grid", "circle grid"};
    // Number n reads entry n − 1 and prints the family's name and both parameters: number 85 gives
    // "fade 0/0" and number 1 gives "wipe 0/0".
    const Kind& kind = kinds()[static_cast<size_t>(number - 1)];
    return QStringLiteral("%1 %2/%3")
        .arg(QLatin1String(names[static_cast<size_t>(kind.family)]))
        .arg(kind.a)
        .arg(kind.b);
}

TransitionFrame transitionFrame(int number, qreal progress, const QRect& area)
{
    // Progress outside 0 to 1 is clamped, so an early or late tick yields the first or last frame.
    const qreal t = std::clamp(progress, 0.0, 1.0);
    // An empty area returns the plain frame before frameOf, whose diagonal wipe divides by the
    // area's width and height.
    if (!isAnimatedTransition(number) || area.isEmpty()) {
        TransitionFrame plain;
        plain.newTarget = area;
        plain.newRegion = QRegion(area);
        return plain;
    }
    return frameOf(kinds()[static_cast<size_t>(number - 1)], t, area);
}

void paintTransition(QPainter& painter, const QRect& area, const QPixmap& from, const QPixmap& to, int number,
                     qreal progress)
{
    paintFrame(painter, area, from, to, number, progress);
}

void paintTransition(QPainter& painter, const QRect& area, const QImage& from, const QImage& to, int number,
                     qreal progress)
{
    paintFrame(painter, area, from, to, number, progress);
}

} // namespace ortivue
