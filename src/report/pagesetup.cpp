/*
 * Edits a sheet's page margins and orientation, and the preview zoom index, in a modal dialog.
 * Margins are shown in inches converted from the sheet's twips, and are checked when OK is
 * pressed. A copy of the sheet with the new settings is then laid out against the preview's paper
 * size. Only when that layout reports no error do the sheet, the preview zoom and the caller's
 * zoom index change. Cancel changes none of them.
 */
#include "report/pagesetup.h"

#include "platform/ask/Asker.h"
#include "platform/sheet/SheetLayout.h"
#include "report/PreviewModule.h"
#include "widgets/SheetPreviewView.h"
#include "widgets/WindowPlacement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace ortivue {

namespace {

constexpr double kTwipsPerInch = 1440;

// 1440 twips per inch: 720 twips shows as "0.50" and 1000 as "0.69".
QString inches(int twips)
{
    return QString::number(twips / kTwipsPerInch, 'f', 2);
}

} // namespace

pagesetup::pagesetup(Sheet* sheet, qint16& zoomIndex, SheetPreviewView* preview, Asker& asker, QWidget* parent)
    : QDialog(parent)
    , SourceSpread(sheet)
    , zoomIndex_(zoomIndex)
    , preview_(preview)
    , asker_(asker)
{
    setWindowTitle(QStringLiteral("Setup"));
    auto* orientation = new QGroupBox(QStringLiteral("Page Orientation"));
    auto* orientationLayout = new QVBoxLayout(orientation);
    // Both radio buttons end up in the same group box, which makes them exclusive.
    porientation = {new QRadioButton(QStringLiteral("Portrait")), new QRadioButton(QStringLiteral("Landscape"))};
    for (QRadioButton* button : porientation)
        orientationLayout->addWidget(button);

    auto* margins = new QGroupBox(QStringLiteral("Page Margins (inch)"));
    auto* marginLayout = new QFormLayout(margins);
    const char* labels[] = {"Left:", "Right:", "Top:", "Bottom:"};
    const int values[] = {sheet->print.marginLeft, sheet->print.marginRight, sheet->print.marginTop,
                          sheet->print.marginBottom};
    for (int i = 0; i < 4; ++i) {
        pagemargin[i] = new QLineEdit(inches(values[i]));
        marginLayout->addRow(QString::fromLatin1(labels[i]), pagemargin[i]);
    }

    auto* zoom = new QGroupBox(QStringLiteral("Preview Zoom"));
    auto* zoomLayout = new QFormLayout(zoom);
    Combo1 = new QComboBox;
    Combo1->addItems(PreviewModule::zoomEntries());
    // The zoom index is used directly as the combo row, and accept reads the row back as the new
    // index.
    Combo1->setCurrentIndex(zoomIndex_);
    zoomLayout->addRow(QStringLiteral("Zoom:"), Combo1);

    // Kept for the form's sake; it has no action.
    auto* headerFooter = new QGroupBox(QStringLiteral("Header / Footer Display"));
    auto* headerFooterLayout = new QVBoxLayout(headerFooter);
    headerFooterLayout->addWidget(new QPushButton(QStringLiteral("Change Header/Footer Attributes")));
    headerFooter->hide();

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &pagesetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &pagesetup::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(orientation);
    top->addWidget(margins);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(zoom);
    layout->addWidget(headerFooter);
    layout->addWidget(buttons);

    // An orientation of 2 checks Landscape and any other value checks Portrait; accept writes back
    // 1 or 2.
    porientation[sheet->print.orientation == 2 ? 1 : 0]->setChecked(true);
    centreOnScreen(this);
}

pagesetup::~pagesetup() = default;

void pagesetup::accept()
{
    // A margin that is not a number would otherwise become a silent zero.
    std::array<int, 4> twips{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double value = pagemargin[i]->text().trimmed().toDouble(&ok);
        // Values from 0 to 100 inches pass; "abc", "-1" or "150" are refused, and that field is
        // focused and selected so it can be retyped.
        if (!ok || value < 0 || !std::isfinite(value) || value > 100) {
            asker_.tell(QStringLiteral("여백은 0 이상의 숫자(인치)로 입력하세요."), QStringLiteral("Setup"),
                        AskIcon::Warning);
            pagemargin[i]->setFocus();
            pagemargin[i]->selectAll();
            return;
        }
        // Rounded to the nearest twip: 0.5 inch gives 720, and 0.333 inch gives 479.52, rounded to
        // 480.
        twips[i] = int(std::lround(value * kTwipsPerInch));
    }
    // The new settings are tried on a copy; a layout error leaves the sheet exactly as it was.
    Sheet candidate = *SourceSpread;
    candidate.print.marginLeft = twips[0];
    candidate.print.marginRight = twips[1];
    candidate.print.marginTop = twips[2];
    candidate.print.marginBottom = twips[3];
    candidate.print.orientation = porientation[0]->isChecked() ? 1 : 2;
    // Without a preview, the layout is checked against kA4Points.
    const SheetLayout layout(candidate, preview_ ? preview_->paperSize() : kA4Points);
    if (!layout.error().isEmpty()) {
        asker_.tell(layout.error(), QStringLiteral("Setup"), AskIcon::Warning);
        return;
    }

    // The zoom is changed only after the margins and orientation have passed the layout check.
    const qint16 index = qint16(Combo1->currentIndex());
    if (preview_)
        PreviewModule::SetPreviewZoom(*preview_, index);
    SourceSpread->print.marginTop = twips[2];
    SourceSpread->print.marginBottom = twips[3];
    SourceSpread->print.marginLeft = twips[0];
    SourceSpread->print.marginRight = twips[1];
    SourceSpread->print.orientation = candidate.print.orientation;
    zoomIndex_ = index;
    QDialog::accept();
}

} // namespace ortivue
