/*
 * A modal dialog that looks patients up by name or by chart number through PersonSearch and hands
 * the chosen one back to the workstation. When shown, it restores the similar-names choice from
 * ini/persrch.ini. If the program already holds Sel_Name, it runs a name search at once and then
 * calls Pgm_Clear. Each search clears the grid, reports progress into the gauge through a
 * callback, and fills the grid with the chart and ID numbers split for display. A double-click or
 * Enter on the grid calls pick, which writes Sel_ChtNo and Sel_Name and accepts.
 */
#include "records/frmPersonSearch.h"

#include "platform/db/DbErrorMessage.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "platform/ask/Asker.h"
#include "records/PersonSearch.h"
#include "widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace ortivue {

namespace {
// The row count the grid is created with and the count handed to Grid_Clear. kColumns matches the
// six header labels and the six cells filled for each result.
constexpr int kGridRows = 300;
constexpr int kColumns = 6;
}

// Reads through the same splitter as the grid cells, so a typed number and a picked row give the
// chart number in the same form.
QString chartNoFromMaskedBox(const QLineEdit* box)
{
    // The display keeps every place of the mask, so the hyphen is always the seventh character.
    return chartNoFromSplitCell(box->displayText());
}

frmPersonSearch::frmPersonSearch(Workstation& workstation, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , nameBox_(new QLineEdit(this))
    , chartNoBox_(new QLineEdit(this))
    , similarCheck_(new QCheckBox(QStringLiteral("유사 이름 찾기"), this))
    , closeButton_(new QPushButton(QStringLiteral("종료 Esc"), this))
    , gauge_(new QProgressBar(this))
    , grid_(new QTableWidget(kGridRows, kColumns, this))
{
    setWindowTitle(QStringLiteral("신상색인"));
    setModal(true);
    nameBox_->setObjectName(QStringLiteral("nameBox"));
    chartNoBox_->setObjectName(QStringLiteral("chartNoBox"));
    // Six places, a fixed hyphen, then seven places; each x place takes any character but may be
    // left blank.
    chartNoBox_->setInputMask(QStringLiteral("xxxxxx-xxxxxxx"));
    similarCheck_->setObjectName(QStringLiteral("similarCheck"));
    // With autoDefault off, Return in a box runs that box's search instead of pressing the close
    // button as the dialog default.
    closeButton_->setAutoDefault(false);
    // The gauge runs up to the search's row cap, and showRows fills it to the top once the results
    // are in.
    gauge_->setRange(0, PersonSearch::kMaxRows);
    gauge_->setValue(0);
    grid_->setObjectName(QStringLiteral("resultGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("수진자명"), QStringLiteral("챠트번호"), QStringLiteral("주민등록번호"),
                                      QStringLiteral("피보험자명"), QStringLiteral("피보험자주민번호"),
                                      QStringLiteral("전화번호")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The filter lets Return or Enter on the grid pick the current row; see eventFilter.
    grid_->installEventFilter(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("이름색인"), this), 0, 0);
    layout->addWidget(nameBox_, 0, 1);
    layout->addWidget(similarCheck_, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("챠트번호"), this), 1, 0);
    layout->addWidget(chartNoBox_, 1, 1);
    layout->addWidget(closeButton_, 1, 2);
    layout->addWidget(gauge_, 2, 0, 1, 3);
    layout->addWidget(grid_, 3, 0, 1, 3);
    resize(760, 480);

    connect(nameBox_, &QLineEdit::returnPressed, this, &frmPersonSearch::nameSearch);
    connect(chartNoBox_, &QLineEdit::returnPressed, this, &frmPersonSearch::chartNoSearch);
    // Clicking the check moves focus back to the name box, so Return reruns the name search with
    // the new choice.
    connect(similarCheck_, &QCheckBox::clicked, nameBox_, [this] { nameBox_->setFocus(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pick(row); });
    keepAboveTopmostWindows(this); // a bookmark or picker window may stand on top meanwhile
}

QString frmPersonSearch::typedChartNo() const
{
    return chartNoFromMaskedBox(chartNoBox_);
}

QString frmPersonSearch::settingsPath() const
{
    return workstation_.dataFile(QStringLiteral("ini/persrch.ini"));
}

void frmPersonSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // The choice is restored each time the dialog is shown and written back in done.
    similarCheck_->setChecked(readSimilarNamesSetting(settingsPath(), similarCheck_->isChecked()));
    const QString name = workstation_.program.Sel_Name.trimmed();
    if (!name.isEmpty()) {
        nameBox_->setText(name);
        nameSearch();
    }
    // Pgm_Clear runs after any search, whether or not a name was handed in.
    workstation_.Pgm_Clear();
}

void frmPersonSearch::done(int result)
{
    // done is reached through accept, reject and Esc alike, so the checkbox state is saved however
    // the dialog closes.
    writeSimilarNamesSetting(settingsPath(), similarCheck_->isChecked());
    QDialog::done(result);
}

bool frmPersonSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is consumed here so that it picks the row instead of reaching the dialog; all
        // other keys pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(grid_->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPersonSearch::clearGrid()
{
    Grid_Clear(grid_, 1, 1, grid_->columnCount(), grid_->rowCount(), 12, kGridRows, 1, 1);
    // The gauge is reset with the grid, so a search that fails leaves both empty.
    gauge_->setValue(0);
}

void frmPersonSearch::showRows(const QList<PersonRow>& rows)
{
    // The row count never falls below PersonSearch::kMaxRows, so after a short result the
    // remaining rows stay as clearGrid left them.
    grid_->setRowCount(qMax<int>(PersonSearch::kMaxRows, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i) {
        const PersonRow& row = rows.at(i);
        // The chart number, ID and insured ID are split by splitAfterSixth. pick turns the chart
        // number back with chartNoFromSplitCell.
        const QStringList cells{row.name,        splitAfterSixth(row.chartNo), splitAfterSixth(row.id),
                                row.insuredName, splitAfterSixth(row.insuredId), row.tel};
        for (int column = 0; column < kColumns; ++column)
            grid_->setItem(i, column, new QTableWidgetItem(cells.at(column)));
    }
    // Filled to the top whatever the callback last reported. The grid then takes focus so Enter
    // can pick a row.
    gauge_->setValue(PersonSearch::kMaxRows);
    grid_->setFocus();
}

void frmPersonSearch::nameSearch()
{
    clearGrid();
    PersonSearch search(workstation_.db(), workstation_.currentSetup().Path_Person());
    QList<PersonRow> rows;
    DbError error;
    if (!search.byName(nameBox_->text(), similarCheck_->isChecked(), rows, error,
                       [this](int listed) { gauge_->setValue(listed); })) {
        // On a database error the message is told and the grid stays cleared.
        workstation_.asker().tell(dbErrorMessage(error));
        return;
    }
    showRows(rows);
}

void frmPersonSearch::chartNoSearch()
{
    clearGrid();
    PersonSearch search(workstation_.db(), workstation_.currentSetup().Path_Person());
    QList<PersonRow> rows;
    DbError error;
    if (!search.byChartNo(typedChartNo(), rows, error, [this](int listed) { gauge_->setValue(listed); })) {
        workstation_.asker().tell(dbErrorMessage(error));
        return;
    }
    showRows(rows);
}

void frmPersonSearch::pick(int row)
{
    auto cellText = [this, row](int column) {
        // A row of -1, when there is no current row, or a missing cell gives empty text. pick
        // still accepts in that case and hands back empty values.
        const QTableWidgetItem* item = row >= 0 ? grid_->item(row, column) : nullptr;
        return item ? item->text() : QString();
    };
    workstation_.program.Sel_ChtNo = chartNoFromSplitCell(cellText(1));
    workstation_.program.Sel_Name = cellText(0).trimmed();
    accept();
}

} // namespace ortivue
