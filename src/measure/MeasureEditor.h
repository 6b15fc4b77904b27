#pragma once

#include "measure/MeasureRecords.h"

#include <QLineF>
#include <QPointF>
#include <optional>

namespace ortivue {

// What the mouse does to a picture's measurements, in the picture's pixel coordinates. A line
// (and a reference) is dragged; a polyline and an angle are clicked point by point, the point
// to come following the mouse; with the edit tool a press near an end point drags it, a press
// on a line drags the whole measurement. The window only maps the mouse and saves.
class MeasureEditor {
public:
    enum class Tool { Edit, Line, Polyline, Angle, Reference };

    MeasureEditor() = default;
    explicit MeasureEditor(PictureMeasures measures)
        : measures_(std::move(measures))
    {
    }

    const PictureMeasures& measures() const { return measures_; }
    void setMeasures(const PictureMeasures& measures);
    Tool tool() const { return tool_; }
    void setTool(Tool tool);

    // The measurement being drawn, its last point under the mouse; none between measurements.
    const std::optional<Measurement>& draft() const { return draft_; }
    int selected() const { return selected_; }

    // `reach` is how near (in picture pixels) a press must come to a point or a line to take it.
    void press(QPointF point, double reach);
    void move(QPointF point);
    // True when the measurements changed and should be saved.
    bool release(QPointF point);
    // Ends a polyline of two points or more (a double click, Enter); true when one was added.
    bool finish();
    // Drops the measurement being drawn.
    void cancel();
    bool deleteSelected();
    // The measurement under `point` (as a press would take it), or -1.
    int measurementAt(QPointF point, double reach) const;

    // A reference line the user has just marked, waiting for its length; taken once.
    std::optional<QLineF> takeReference();
    // Calibrates from a reference of `lengthMm` along `line`; false with a Korean `problem`.
    bool calibrate(const QLineF& line, double lengthMm, QString& problem);

private:
    struct Grip {
        int measurement = -1;
        int point = -1; // -1: the whole measurement
        QPointF from;
        QList<QPointF> original;
    };

    PictureMeasures measures_;
    Tool tool_ = Tool::Edit;
    std::optional<Measurement> draft_;
    int pressedPoints_ = 0; // of the draft; the one after them follows the mouse
    std::optional<Grip> grip_;
    std::optional<QLineF> reference_;
    int selected_ = -1;
};

} // namespace ortivue
