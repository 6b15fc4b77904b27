/*
 * Builds the tooth choice dialog around one ToothChartView, which holds the chosen set. The
 * dentition checkbox and the quadrant, arch and clear buttons all act on the view, and the label
 * follows its chosenChanged signal. chosen reads the set back from the view once the dialog is
 * accepted.
 */
#include "teeth/frmToothChart.h"

#include "teeth/ToothChartView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ortivue {

frmToothChart::frmToothChart(const QList<int>& chosen, ToothNumber::Numbering numbering, QWidget* parent)
    : QDialog(parent)
    , numbering_(numbering)
{
    setWindowTitle(QStringLiteral("치아 선택"));
    chart_ = new ToothChartView(this);
    chart_->setNumbering(numbering);
    // A picture of deciduous teeth only opens on them.
    bool onlyDeciduous = !chosen.isEmpty();
    for (int tooth : chosen)
        onlyDeciduous = onlyDeciduous && ToothNumber::isDeciduous(tooth);
    chart_->setDeciduous(onlyDeciduous);
    chart_->setChosen(chosen);

    deciduous_ = new QCheckBox(QStringLiteral("유치"), this);
    deciduous_->setChecked(onlyDeciduous);
    // Switching dentition changes only what the view shows. Teeth chosen in the other dentition
    // stay chosen and stay in the label.
    connect(deciduous_, &QCheckBox::toggled, chart_, &ToothChartView::setDeciduous);

    auto* groups = new QGridLayout;
    const char* quadrantCaptions[] = {"우상 (1)", "좌상 (2)", "좌하 (3)", "우하 (4)"};
    // Laid out as the chart: upper right, upper left above lower right, lower left.
    const int cells[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int q = 1; q <= 4; ++q) {
        auto* button = new QPushButton(QString::fromUtf8(quadrantCaptions[q - 1]), this);
        connect(button, &QPushButton::clicked, this,
                [this, q] { chart_->toggleGroup(ToothNumber::quadrant(q, chart_->deciduous())); });
        groups->addWidget(button, cells[q - 1][0], cells[q - 1][1]);
        quadrants_ << button;
    }
    upperArch_ = new QPushButton(QStringLiteral("상악 전체"), this);
    lowerArch_ = new QPushButton(QStringLiteral("하악 전체"), this);
    connect(upperArch_, &QPushButton::clicked, this,
            [this] { chart_->toggleGroup(ToothNumber::arch(true, chart_->deciduous())); });
    connect(lowerArch_, &QPushButton::clicked, this,
            [this] { chart_->toggleGroup(ToothNumber::arch(false, chart_->deciduous())); });
    // The arch buttons take the third column, the upper one beside the upper quadrants and the
    // lower one beside the lower quadrants.
    groups->addWidget(upperArch_, 0, 2);
    groups->addWidget(lowerArch_, 1, 2);

    clear_ = new QPushButton(QStringLiteral("선택 해제"), this);
    connect(clear_, &QPushButton::clicked, this, [this] { chart_->setChosen({}); });
    ok_ = new QPushButton(QStringLiteral("확 인"), this);
    // Set as default, so Enter accepts the dialog.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("취 소"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    chosenLabel_ = new QLabel(this);
    connect(chart_, &ToothChartView::chosenChanged, this, &frmToothChart::showChosen);
    // Called once by hand because the setChosen above emitted chosenChanged before this connection
    // existed.
    showChosen();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(deciduous_);
    bottom->addLayout(groups);
    bottom->addStretch();
    bottom->addWidget(clear_);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chart_, 1);
    layout->addWidget(chosenLabel_);
    layout->addLayout(bottom);
}

QList<int> frmToothChart::chosen() const
{
    return chart_->chosen();
}

void frmToothChart::showChosen()
{
    const QList<int> teeth = chart_->chosen();
    // Listed in the dialog's numbering, including chosen teeth of the hidden dentition.
    chosenLabel_->setText(teeth.isEmpty()
                              ? QStringLiteral("선택한 치아: 없음")
                              : QStringLiteral("선택한 치아: ") + ToothNumber::displayList(teeth, numbering_));
}

} // namespace ortivue
