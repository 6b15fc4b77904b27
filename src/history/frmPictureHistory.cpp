/*
 * A dialog that shows, for one chart and optionally one picture file, the picture's kept versions,
 * the chart's recycled files and its audit lines, and lets the user restore, empty the recycle
 * area or print. refresh() refills all three tables from the register and keeps their rows in
 * versions_, recycled_ and audit_. The buttons act on those kept rows by table row index, and
 * every action that can change files ends with refresh(), so tables and kept rows stay in step.
 * Printing builds a sheet from the same kept rows.
 */
#include "history/frmPictureHistory.h"

#include "history/HistorySheet.h"
#include "history/PictureHistory.h"
#include "history/PictureRestore.h"
#include "history/RecycleArea.h"
#include "platform/ask/Asker.h"
#include "platform/picture/PictureFile.h"
#include "workstation/Workstation.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace ortivue {

namespace {

const QString kTitle = QStringLiteral("그림 이력");
// Used as the size the previews are loaded at, as the version table's icon size and for its row
// height.
const QSize kPreviewSize(64, 48);
// The number of days first offered when the recycle area is emptied.
constexpr int kDefaultEmptyDays = 30;

// Read-only tables that select one whole row at a time, which restoreSelected() relies on when it
// takes the first selected row.
QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// Fills cells from firstColumn on, so the version table can keep column 0 for its preview icon.
void setRow(QTableWidget* table, int row, const QStringList& texts, int firstColumn = 0)
{
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, firstColumn + column, new QTableWidgetItem(texts[column]));
}

// The size callback asks for the preview size whatever the picture's own size is; a picture that
// cannot be loaded gives a null pixmap, so its row shows no icon.
QPixmap previewOf(const QString& path)
{
    Picture picture;
    QString problem;
    const auto size = [](QSize) { return kPreviewSize; };
    if (loadPictureForViewWithReason(path, picture, size, problem) != 0)
        return {};
    return QPixmap::fromImage(picture.viewImage(kPreviewSize));
}

} // namespace

// Builds the three tables and four buttons in a four-column grid and fills them at once; the chart
// number is kept trimmed for the heading and for every register query.
frmPictureHistory::frmPictureHistory(Workstation& workstation, QString chartNo, QString picturePath, Links links,
                                     QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , chartNo_(chartNo.trimmed())
    , picturePath_(std::move(picturePath))
    , links_(std::move(links))
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("frmPictureHistory"));
    heading_ = new QLabel(this);
    versionTable_ =
        makeTable(this, QStringLiteral("versionTable"),
                  {QStringLiteral("미리보기"), QStringLiteral("보관한 때"), QStringLiteral("작업"),
                   QStringLiteral("컴퓨터"), QStringLiteral("사용자"), QStringLiteral("크기"), QStringLiteral("해시")});
    versionTable_->setIconSize(kPreviewSize);
    // Rows are 4 pixels taller than the preview so that the icon fits.
    versionTable_->verticalHeader()->setDefaultSectionSize(kPreviewSize.height() + 4);
    recycledTable_ = makeTable(this, QStringLiteral("recycledTable"),
                               {QStringLiteral("지운 때"), QStringLiteral("파일"), QStringLiteral("해시")});
    auditTable_ = makeTable(this, QStringLiteral("auditTable"),
                            {QStringLiteral("때"), QStringLiteral("작업"), QStringLiteral("그림"),
                             QStringLiteral("컴퓨터"), QStringLiteral("사용자"), QStringLiteral("내용")});
    restoreButton_ = new QPushButton(QStringLiteral("복원"), this);
    restoreButton_->setObjectName(QStringLiteral("restoreButton"));
    emptyButton_ = new QPushButton(QStringLiteral("휴지통 비우기"), this);
    emptyButton_->setObjectName(QStringLiteral("emptyButton"));
    printButton_ = new QPushButton(QStringLiteral("인쇄"), this);
    printButton_->setObjectName(QStringLiteral("printButton"));
    // Printing is offered only when a print preview link was given, and print() checks the link
    // again.
    printButton_->setEnabled(bool(links_.printPreview));
    auto* closeButton = new QPushButton(QStringLiteral("닫기"), this);
    // With auto-default off, no button becomes the default that Enter presses, so Enter never
    // restores or empties anything.
    for (QPushButton* button : {restoreButton_, emptyButton_, printButton_, closeButton})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(heading_, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral(" 이전 그림"), this), 1, 0, 1, 4);
    layout->addWidget(versionTable_, 2, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral(" 휴지통"), this), 3, 0, 1, 4);
    layout->addWidget(recycledTable_, 4, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral(" 기록"), this), 5, 0, 1, 4);
    layout->addWidget(auditTable_, 6, 0, 1, 4);
    layout->addWidget(restoreButton_, 7, 0);
    layout->addWidget(emptyButton_, 7, 1);
    layout->addWidget(printButton_, 7, 2);
    layout->addWidget(closeButton, 7, 3);
    resize(760, 640);

    // One list chooses what "복원" brings back: choosing in one clears the other.
    connect(versionTable_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!versionTable_->selectedItems().isEmpty())
            recycledTable_->clearSelection();
    });
    connect(recycledTable_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!recycledTable_->selectedItems().isEmpty())
            versionTable_->clearSelection();
    });
    connect(restoreButton_, &QPushButton::clicked, this, &frmPictureHistory::restoreSelected);
    connect(emptyButton_, &QPushButton::clicked, this, &frmPictureHistory::emptyRecycleArea);
    connect(printButton_, &QPushButton::clicked, this, &frmPictureHistory::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    refresh();
}

void frmPictureHistory::refresh()
{
    // Only the file name goes into the heading; without a picture path the heading shows the chart
    // number alone.
    const QString name = picturePath_.isEmpty() ? QString() : QFileInfo(picturePath_).fileName();
    heading_->setText(QStringLiteral(" 챠트번호 %1 %2").arg(chartNo_, name));
    fillVersions();
    fillRecycled();
    fillAudit();
}

void frmPictureHistory::fillVersions()
{
    // Cleared first so that a missing picture path or a failed query leaves no rows from an
    // earlier refresh for restoreSelected() to use.
    versions_.clear();
    versionTable_->setRowCount(0);
    if (picturePath_.isEmpty())
        return;
    PictureHistory history = PictureHistory::of(workstation_);
    QString problem;
    if (!HistoryQueries::versionsOf(history, picturePath_, versions_, problem)) {
        workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
        return;
    }
    versionTable_->setRowCount(int(versions_.size()));
    for (int row = 0; row < versions_.size(); ++row) {
        const PictureVersionItem& item = versions_[row];
        auto* preview = new QTableWidgetItem;
        preview->setIcon(QIcon(previewOf(item.path)));
        versionTable_->setItem(row, 0, preview);
        // The current file shows "현재" instead of a time, and only the first 12 characters of each
        // hash are shown.
        setRow(versionTable_, row,
               {item.present ? QStringLiteral("현재") : localTimeOf(item.keptUtc), auditActionCaption(item.action),
                item.host, item.osUser, QString::number(item.size), item.sha256.left(12)},
               1);
    }
}

void frmPictureHistory::fillRecycled()
{
    PictureHistory history = PictureHistory::of(workstation_);
    QString problem;
    recycledTable_->setRowCount(0);
    // On failure the user is warned and the table stays empty.
    if (!HistoryQueries::recycledOf(history, chartNo_, recycled_, problem)) {
        workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
        return;
    }
    recycledTable_->setRowCount(int(recycled_.size()));
    for (int row = 0; row < recycled_.size(); ++row)
        setRow(recycledTable_, row,
               {localTimeOf(recycled_[row].deletedUtc), recycled_[row].file, recycled_[row].sha256.left(12)});
}

void frmPictureHistory::fillAudit()
{
    PictureHistory history = PictureHistory::of(workstation_);
    QString problem;
    auditTable_->setRowCount(0);
    // The audit list is asked by chart number, so it covers every picture of the chart, not only
    // the one in the heading.
    if (!HistoryQueries::auditOf(history, chartNo_, audit_, problem)) {
        workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
        return;
    }
    auditTable_->setRowCount(int(audit_.size()));
    for (int row = 0; row < audit_.size(); ++row) {
        const AuditItem& item = audit_[row];
        setRow(auditTable_, row,
               {localTimeOf(item.atUtc), auditActionCaption(item.action), item.pictureKey, item.host, item.osUser,
                item.detail});
    }
}

void frmPictureHistory::restoreSelected()
{
    // Single selection of whole rows makes each list hold at most one row.
    const QModelIndexList versionRows = versionTable_->selectionModel()->selectedRows();
    const QModelIndexList recycledRows = recycledTable_->selectionModel()->selectedRows();
    PictureHistory history = PictureHistory::of(workstation_);
    PictureRestore restore(history);
    QString problem;
    bool restored = false;
    // The version list is checked first, and the selection handlers keep both lists from holding a
    // row at once; each row index is checked against its kept list before use.
    if (!versionRows.isEmpty() && versionRows.first().row() < versions_.size()) {
        const PictureVersionItem& item = versions_[versionRows.first().row()];
        // The current file cannot be restored onto itself, so the user is sent back to choose an
        // earlier version.
        if (item.present) {
            workstation_.asker().tell(QStringLiteral("지금의 그림입니다. 복원할 이전 그림을 고르세요."), kTitle,
                                      AskIcon::Information);
            return;
        }
        restored = restore.restoreVersion(picturePath_, item.sha256, chartNo_, problem);
    } else if (!recycledRows.isEmpty() && recycledRows.first().row() < recycled_.size()) {
        restored = restore.restoreRecycled(recycled_[recycledRows.first().row()].recycledFile, problem);
    } else {
        workstation_.asker().tell(QStringLiteral("복원할 이전 그림이나 휴지통의 그림을 고르세요."), kTitle,
                                  AskIcon::Information);
        return;
    }
    // A problem text with restored true is a warning about a restore that was done; with restored
    // false it is the reason nothing was restored.
    if (!problem.isEmpty())
        workstation_.asker().tell(problem, kTitle, restored ? AskIcon::Warning : AskIcon::Critical);
    // Refreshed on either outcome so the tables show the register as it now is.
    refresh();
}

void frmPictureHistory::emptyRecycleArea()
{
    InputRequest request;
    request.prompt = QStringLiteral("며칠이 지난 그림을 휴지통에서 지울까요?");
    request.title = QStringLiteral("휴지통 비우기");
    request.initialText = QString::number(kDefaultEmptyDays);
    const std::optional<QString> typed = workstation_.asker().input(request);
    if (!typed)
        return;
    bool number = false;
    // Spaces around the number are accepted, and 0 empties every file deleted before now; negative
    // or non-numeric text is refused.
    const int days = typed->trimmed().toInt(&number);
    if (!number || days < 0) {
        workstation_.asker().tell(QStringLiteral("날 수를 숫자로 넣으세요."), request.title, AskIcon::Warning);
        return;
    }
    PictureHistory history = PictureHistory::of(workstation_);
    // The result is not used because emptyOlderThan() tells the user of each outcome itself.
    RecycleArea::emptyOlderThan(history, workstation_.asker(), days, QDateTime::currentDateTime());
    refresh();
}

Sheet frmPictureHistory::historySheet() const
{
    // Built from the kept rows, so the sheet matches the tables as they were last refreshed.
    const QString name = picturePath_.isEmpty() ? QString() : QFileInfo(picturePath_).fileName();
    return pictureHistorySheet(chartNo_, name, versions_, recycled_, audit_);
}

void frmPictureHistory::print()
{
    if (!links_.printPreview)
        return;
    Sheet sheet = historySheet();
    links_.printPreview(sheet, chartNo_);
}

} // namespace ortivue
