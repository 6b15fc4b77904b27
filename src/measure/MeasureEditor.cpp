/*
 * Holds one picture's measurements and turns presses, moves and releases into drafts, grips and
 * finished measurements. A press starts either a draft (a new measurement) or a grip (an edit of
 * an existing one). move updates whichever exists, release or finish commits the draft, and cancel
 * restores a grip's original points. A reference line is kept apart from the measurements until
 * takeReference collects it and calibrate sets the spacing.
 */
#include "measure/MeasureEditor.h"

#include <cmath>

namespace ortivue {

namespace {

// A dragged line shorter than this was a click, not a measurement.
constexpr double kShortestDrag = 2.0;

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    // Projects p onto the segment, clamping t to the range 0 to 1 so a point beyond an end
    // measures to that end. A zero-length segment measures to a.
    const double t = lengthSquared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

void MeasureEditor::setMeasures(const PictureMeasures& measures)
{
    measures_ = measures;
    draft_.reset();
    grip_.reset();
    // An index past the new list would point at nothing, so the selection is dropped; a smaller
    // index is kept.
    if (selected_ >= measures_.measurements.size())
        selected_ = -1;
}

void MeasureEditor::setTool(Tool tool)
{
    tool_ = tool;
    // Switching tools drops any half-drawn measurement and undoes an unfinished drag.
    cancel();
}

int MeasureEditor::measurementAt(QPointF point, double reach) const
{
    // The last drawn lies on top, so it is taken first.
    for (qsizetype i = measures_.measurements.size() - 1; i >= 0; --i) {
        const QList<QPointF>& points = measures_.measurements.at(i).points;
        for (qsizetype k = 0; k < points.size(); ++k)
            if (distance(point, points.at(k)) <= reach ||
                (k > 0 && distanceToSegment(point, points.at(k - 1), points.at(k)) <= reach))
                return int(i);
    }
    return -1;
}

void MeasureEditor::press(QPointF point, double reach)
{
    switch (tool_) {
    case Tool::Edit: {
        selected_ = measurementAt(point, reach);
        if (selected_ < 0)
            return;
        const QList<QPointF>& points = measures_.measurements.at(selected_).points;
        // With point -1 the whole measurement moves. The loop then picks the last end point within
        // reach. The original points are kept for offset moves and for cancel.
        Grip grip{selected_, -1, point, points};
        for (qsizetype k = 0; k < points.size(); ++k)
            if (distance(point, points.at(k)) <= reach)
                grip.point = int(k);
        grip_ = grip;
        return;
    }
    case Tool::Line:
    case Tool::Reference:
        // Both points start at the press; the second follows the mouse until release.
        draft_ = Measurement{Measurement::Kind::Line, {point, point}};
        pressedPoints_ = 1;
        return;
    case Tool::Polyline:
    case Tool::Angle:
        if (!draft_) {
            draft_ = Measurement{tool_ == Tool::Angle ? Measurement::Kind::Angle : Measurement::Kind::Polyline,
                                 {point, point}};
            pressedPoints_ = 1;
            return;
        }
        // The floating point is fixed where pressed. Example for an angle: press 1 gives two
        // points, press 2 fixes the vertex and adds a floating third, press 3 fixes that one and
        // adds nothing, leaving three.
        draft_->points.last() = point;
        ++pressedPoints_;
        // The angle's third press ends it; until then a point follows the mouse.
        if (draft_->kind == Measurement::Kind::Polyline || pressedPoints_ < 3)
            draft_->points << point;
        return;
    }
}

void MeasureEditor::move(QPointF point)
{
    if (draft_) {
        draft_->points.last() = point;
        return;
    }
    if (!grip_)
        return;
    QList<QPointF>& points = measures_.measurements[grip_->measurement].points;
    if (grip_->point >= 0) {
        points[grip_->point] = point;
        return;
    }
    // Every original point is offset by the mouse's travel since the press, so the offsets never
    // accumulate over many moves.
    const QPointF step = point - grip_->from;
    for (qsizetype k = 0; k < points.size(); ++k)
        points[k] = grip_->original.at(k) + step;
}

bool MeasureEditor::release(QPointF point)
{
    if (grip_) {
        move(point);
        // Compared with the originals, so a press and release in place is not reported as a
        // change.
        const bool moved = measures_.measurements.at(grip_->measurement).points != grip_->original;
        grip_.reset();
        return moved;
    }
    if (!draft_)
        return false;
    draft_->points.last() = point;
    if (tool_ == Tool::Line || tool_ == Tool::Reference) {
        const QLineF line(draft_->points.first(), draft_->points.last());
        draft_.reset();
        if (line.length() < kShortestDrag)
            return false;
        if (tool_ == Tool::Reference) {
            // A reference is never added to the measurements; it waits for takeReference, and
            // false is returned because nothing to save changed.
            reference_ = line;
            return false;
        }
        measures_.measurements << Measurement{Measurement::Kind::Line, {line.p1(), line.p2()}};
        selected_ = int(measures_.measurements.size() - 1);
        return true;
    }
    if (tool_ == Tool::Angle && pressedPoints_ == 3) {
        measures_.measurements << *draft_;
        draft_.reset();
        selected_ = int(measures_.measurements.size() - 1);
        return true;
    }
    return false; // a polyline or an angle waits for its next point
}

bool MeasureEditor::finish()
{
    if (!draft_ || draft_->kind != Measurement::Kind::Polyline)
        return false;
    // Only pressed points are kept; the one following the mouse is dropped.
    QList<QPointF> points = draft_->points.mid(0, pressedPoints_);
    // A double click presses twice on the last point: its second press repeats it.
    while (points.size() >= 2 && distance(points.last(), points.at(points.size() - 2)) < kShortestDrag)
        points.removeLast();
    draft_.reset();
    // Example: one press at A, then a double click at A' close by, leaves [A, A', A']. Trimming
    // removes both copies of A', so only one point remains and nothing is added.
    if (points.size() < 2)
        return false;
    measures_.measurements << Measurement{Measurement::Kind::Polyline, points};
    selected_ = int(measures_.measurements.size() - 1);
    return true;
}

void MeasureEditor::cancel()
{
    draft_.reset();
    if (grip_) {
        // Puts the gripped measurement back as it was at the press.
        measures_.measurements[grip_->measurement].points = grip_->original;
        grip_.reset();
    }
}

bool MeasureEditor::deleteSelected()
{
    if (selected_ < 0 || selected_ >= measures_.measurements.size())
        return false;
    measures_.measurements.removeAt(selected_);
    selected_ = -1;
    return true;
}

std::optional<QLineF> MeasureEditor::takeReference()
{
    std::optional<QLineF> taken = reference_;
    reference_.reset();
    return taken;
}

bool MeasureEditor::calibrate(const QLineF& line, double lengthMm, QString& problem)
{
    const PixelSpacing spacing = Calibration::fromKnownLength(line.p1(), line.p2(), lengthMm, problem);
    if (!spacing.calibrated())
        return false;
    measures_.spacing = spacing;
    return true;
}

} // namespace ortivue
