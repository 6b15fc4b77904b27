#pragma once

#include "teeth/ToothNumber.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ortivue {

class ToothChartView;

// "치아 선택": the teeth a picture shows, chosen on a drawn dentition tooth by tooth, by
// quadrant or by arch, permanent or deciduous. Accepting hands back FDI numbers.
class frmToothChart : public QDialog {
    Q_OBJECT
public:
    explicit frmToothChart(const QList<int>& chosen, ToothNumber::Numbering numbering = ToothNumber::Numbering::Fdi,
                           QWidget* parent = nullptr);

    QList<int> chosen() const;

    ToothChartView* chart() const { return chart_; }
    QCheckBox* deciduousToggle() const { return deciduous_; }
    // Upper right, upper left, lower left, lower right.
    QPushButton* quadrantButton(int quadrant) const { return quadrants_.value(quadrant - 1); }
    QPushButton* archButton(bool upper) const { return upper ? upperArch_ : lowerArch_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* chosenLabel() const { return chosenLabel_; }

private:
    void showChosen();

    ToothNumber::Numbering numbering_;
    ToothChartView* chart_ = nullptr;
    QCheckBox* deciduous_ = nullptr;
    QList<QPushButton*> quadrants_;
    QPushButton* upperArch_ = nullptr;
    QPushButton* lowerArch_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* chosenLabel_ = nullptr;
};

} // namespace ortivue
