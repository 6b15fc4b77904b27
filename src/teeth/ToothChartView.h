#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include "teeth/ToothNumber.h"

namespace ortivue {

// A drawn dentition as seen facing the patient: the upper arch above, the lower below, the
// patient's right on the left. One click chooses or releases a tooth. It shows either the
// permanent or the deciduous teeth; the chosen ones of both are kept.
class ToothChartView : public QWidget {
    Q_OBJECT
public:
    explicit ToothChartView(QWidget* parent = nullptr);

    void setDeciduous(bool deciduous);
    bool deciduous() const { return deciduous_; }
    void setNumbering(ToothNumber::Numbering numbering);

    QList<int> chosen() const;
    void setChosen(const QList<int>& teeth);
    // Chooses every tooth of `teeth`, or releases them all when every one is chosen already.
    void toggleGroup(const QList<int>& teeth);

    // Where tooth `fdi` is drawn; empty when it is not shown.
    QRectF toothRect(int fdi) const;
    // The shown tooth at `point`, or 0.
    int toothAt(const QPointF& point) const;

    QSize sizeHint() const override;

signals:
    void chosenChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Teeth shown in a row, from the patient's right to left.
    QList<int> row(bool upper) const;

    bool deciduous_ = false;
    ToothNumber::Numbering numbering_ = ToothNumber::Numbering::Fdi;
    QSet<int> chosen_;
};

} // namespace ortivue
