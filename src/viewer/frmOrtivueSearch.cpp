/*
 * Builds the search panel on first use. The panel lists the title folder's files, previews the
 * current one, and lets a left click on a slot place that file there. Every path that needs the
 * panel goes through searchPanel(), which builds it once. fillFileList reloads files_ from
 * Title_Path and copies it into a two-column table whose hidden second column holds the paths. The
 * slot handlers share state with the panel: panelOpen_ turns a left click into placing,
 * doubleClickLoading_ lets a double click load a chart run, and listFilled_ stops the list being
 * reread on every opening.
 */
#include "viewer/frmOrtivue.h"

#include "history/PictureHistory.h"
#include "platform/ask/Asker.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "records/frmPersonSearch.h"
#include "viewer/frmOrtivueLayout.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/RegisterChanges.h"
#include "workstation/Workstation.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>

// The board's search panel: the title folder's file list, its preview, placing files on slots,
// deleting a file and changing the folder.

namespace ortivue {

using namespace board_layout;

void frmOrtivue::buildSearchPanel()
{
    SSPanel1_ = new QFrame(this);
    SSPanel1_->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1_->setFrameShape(QFrame::Panel);
    SSPanel1_->setAutoFillBackground(true);
    // Geometry is in twips, converted by twipsRect. The panel sits at the board's left edge,
    // starting at the top of the buttons strip.
    SSPanel1_->setGeometry(twipsRect(0, kButtonsTop, 2235, 7815));

    MaskEdBox1_ = new QLineEdit(SSPanel1_);
    MaskEdBox1_->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1_->setGeometry(twipsRect(60, 60, 1215, 360));
    MaskEdBox1_->installEventFilter(this);
    // textEdited fires only on user edits, not on setText, so the name-index handler below calls
    // searchTyped itself.
    connect(MaskEdBox1_, &QLineEdit::textEdited, this, [this] { searchTyped(); });

    nameIndex_ = new QPushButton(QStringLiteral("이름색인"), SSPanel1_);
    nameIndex_->setObjectName(QStringLiteral("nameIndex"));
    nameIndex_->setGeometry(twipsRect(1305, 60, 870, 360));
    connect(nameIndex_, &QPushButton::clicked, this, [this] {
        workstation_.Pgm_Clear();
        frmPersonSearch search(workstation_, this);
        search.exec();
        // An empty Sel_ChtNo after the dialog means nothing was picked, and the box keeps its
        // text.
        if (workstation_.program.Sel_ChtNo.isEmpty())
            return;
        MaskEdBox1_->setText(workstation_.program.Sel_ChtNo);
        searchTyped();
    });

    vaSpread3_ = new QTableWidget(0, 2, SSPanel1_);
    vaSpread3_->setObjectName(QStringLiteral("vaSpread3"));
    vaSpread3_->setGeometry(twipsRect(60, 480, 2115, 4500));
    vaSpread3_->setHorizontalHeaderLabels({QStringLiteral("화일명"), QStringLiteral("경로")});
    // The code reads paths from files_, never from this hidden column.
    vaSpread3_->setColumnHidden(1, true);
    vaSpread3_->horizontalHeader()->setStretchLastSection(true);
    vaSpread3_->verticalHeader()->setDefaultSectionSize(18);
    vaSpread3_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread3_->setSelectionMode(QAbstractItemView::SingleSelection);
    vaSpread3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(vaSpread3_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // A move to another column of the same row does not reload the preview.
        if (row != previousRow)
            showPreview(row);
    });
    connect(vaSpread3_, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click loads only when the panel was opened with double-click loading.
        if (doubleClickLoading_)
            loadChartRun();
    });

    auto* preview = new PictureBox(SSPanel1_);
    preview->setObjectName(QStringLiteral("Capture_Lead_0"));
    preview->setGeometry(twipsRect(60, 5040, 2115, 1590));
    preview->setFitMode(FitMode::KeepAspect);
    // Entry 0 of Capture_Lead_ is this preview box. buildSlots fills the entries for the board
    // slots.
    Capture_Lead_[0] = preview;

    delete_ = new QPushButton(QStringLiteral("삭제"), SSPanel1_);
    delete_->setObjectName(QStringLiteral("deleteFile"));
    delete_->setGeometry(twipsRect(60, 6690, 1020, 420));
    connect(delete_, &QPushButton::clicked, this, &frmOrtivue::deleteActiveFile);

    changeFolder_ = new QPushButton(QStringLiteral("경로 변경"), SSPanel1_);
    changeFolder_->setObjectName(QStringLiteral("changeFolder"));
    changeFolder_->setGeometry(twipsRect(1155, 6690, 1020, 420));
    connect(changeFolder_, &QPushButton::clicked, this, &frmOrtivue::changeTitleFolder);

    // The tooth-search button is parented to SSPanel1_, so the frame must exist before this call.
    buildToothSearch();
    SSPanel1_->hide();
    updateLinkedButtons();
}

QFrame* frmOrtivue::searchPanel()
{
    // A null SSPanel1_ is the only sign the panel was never built. Later calls return the same
    // frame.
    if (!SSPanel1_)
        buildSearchPanel();
    return SSPanel1_;
}

void frmOrtivue::OrtivuePanel_Click()
{
    if (panelOpen_)
        closeSearchPanel();
    else
        openSearchPanel(false);
}

void frmOrtivue::openSearchPanel(bool doubleClickLoading)
{
    searchPanel()->show();
    SSPanel1_->raise();
    panelOpen_ = true;
    // Clears a drag begun on a slot, so a later release does not move a picture while the panel is
    // open.
    dragFrom_ = 0;
    // The flag is only ever set here. closeSearchPanel clears it, so a plain opening while it is
    // set keeps double-click loading on.
    if (doubleClickLoading)
        doubleClickLoading_ = true;
    // The folder is read only on the first opening. Later reloads come from refreshFileList,
    // deletion and the folder change.
    if (!listFilled_)
        fillFileList();
    MaskEdBox1_->setFocus();
}

void frmOrtivue::closeSearchPanel()
{
    // Works even when the panel was never built, and the flags are reset either way.
    if (SSPanel1_)
        SSPanel1_->hide();
    panelOpen_ = false;
    doubleClickLoading_ = false;
}

void frmOrtivue::fillFileList()
{
    // Called only to make sure the table exists before it is written below.
    searchPanel();
    listFilled_ = true;
    Grid_Clear(vaSpread3_, 1, 1, 2, vaSpread3_->rowCount(), 1, 0, 1, 1);
    const QString folder = workstation_.globals.Title_Path;
    // On failure the notice is shown, and the table is still rebuilt from whatever files_ holds.
    if (!files_.fill(folder)) {
        workstation_.asker().tell(QStringLiteral("그림 폴더 '%1'을 읽을 수 없습니다.\r\n'경로 변경'으로 폴더를 "
                                                 "다시 정하세요.")
                                      .arg(folder),
                                  QStringLiteral("주의!"), AskIcon::Warning);
    }
    // Signals are blocked while rows are replaced, so currentCellChanged fires no previews. The
    // preview is therefore not updated here.
    const QSignalBlocker quiet(vaSpread3_);
    vaSpread3_->setRowCount(files_.count());
    for (int row = 0; row < files_.count(); ++row) {
        vaSpread3_->setItem(row, 0, new QTableWidgetItem(files_.at(row).name));
        vaSpread3_->setItem(row, 1, new QTableWidgetItem(files_.at(row).path));
    }
}

void frmOrtivue::refreshFileList()
{
    // The active name and the top visible row are read before the refill rebuilds the table.
    // rowAt(0) is -1 when the table is empty.
    const int row = activeRow();
    const QString active = row >= 0 ? files_.at(row).name : QString();
    const int top = vaSpread3_->rowAt(0);
    // A folder gone meanwhile was told about when the list was filled; a notice does not tell again.
    if (!QFileInfo(workstation_.globals.Title_Path).isDir())
        return;
    fillFileList();
    // The active file is found again by name. If it has gone, no row is made current and
    // showPreview is not called.
    for (int next = 0; next < files_.count(); ++next) {
        if (files_.at(next).name == active) {
            {
                // Blocked so the preview loads exactly once, through the explicit call below.
                const QSignalBlocker quiet(vaSpread3_);
                vaSpread3_->setCurrentCell(next, 0);
            }
            // The active file itself may be the one replaced.
            showPreview(next);
            break;
        }
    }
    // The old top row is restored by index, not by name, so files added or removed above it shift
    // the view.
    if (top >= 0 && top < files_.count())
        vaSpread3_->scrollToItem(vaSpread3_->item(top, 0), QAbstractItemView::PositionAtTop);
}

int frmOrtivue::activeRow() const
{
    // Returns -1 when the panel was never built, nothing is current, or the row lies beyond
    // files_.
    const int row = vaSpread3_ ? vaSpread3_->currentRow() : -1;
    return row >= 0 && row < files_.count() ? row : -1;
}

void frmOrtivue::setActiveRow(int row)
{
    // Out-of-range rows are ignored, so callers may pass row + 1 past the end.
    if (row < 0 || row >= files_.count())
        return;
    searchPanel();
    vaSpread3_->setCurrentCell(row, 0);
}

void frmOrtivue::showPreview(int row)
{
    // An invalid row leaves this picture default-constructed, which then goes into the box.
    Picture picture;
    PictureBox* box = Capture_Lead(0);
    if (row >= 0 && row < files_.count())
        picture = loadForHolder(rules_->titleFile(files_.at(row).name), box->size() * box->devicePixelRatioF(),
                                workstation_.pictureMemoryLimit(), &rules_->previews())
                      .picture;
    box->setPicture(picture);
}

void frmOrtivue::searchTyped()
{
    const int row = files_.findPrefix(MaskEdBox1()->text());
    // findPrefix returns -1 when no name starts with the typed text, and the current row then
    // stays as it is.
    if (row >= 0)
        setActiveRow(row);
}

void frmOrtivue::placeActiveFile(int slot)
{
    const int row = activeRow();
    if (row < 0)
        return;
    const QString name = files_.at(row).name.trimmed();
    // A name that is blank after trimming places nothing and does not move to the next row.
    if (name.isEmpty())
        return;
    // An empty slot is filled at once. A filled slot is overwritten only when mayOverwrite agrees.
    if (!rules_->holdsPicture(slot) || BoardSlots::mayOverwrite(workstation_.asker()))
        rules_->place({{slot, name}});
    // Advances whether or not the placement happened, so repeated clicks place consecutive files.
    setActiveRow(row + 1);
}

void frmOrtivue::loadChartRun()
{
    const int row = activeRow();
    QStringList names;
    // chartRun receives -1 when no row is active. Names are kept in the order it returns.
    for (int next : files_.chartRun(row))
        names << files_.at(next).name;
    // Out of the way first: the slots under it show their pictures as they arrive.
    closeSearchPanel();
    // Only empty slots receive names.
    rules_->placeInEmptySlots(names);
}

void frmOrtivue::deleteActiveFile()
{
    const int row = activeRow();
    // A blank name, after trimming, asks nothing and deletes nothing.
    if (row < 0 || files_.at(row).name.trimmed().isEmpty())
        return;
    const QString path = files_.at(row).path;
    Question question;
    question.text = QStringLiteral("그림화일 '") + path + QStringLiteral("'을 삭제합니다");
    question.title = QStringLiteral("그림화일 삭제");
    question.icon = AskIcon::Question;
    question.buttons = AskButtons::YesNo;
    // No is the default, so Enter on the question keeps the file.
    question.defaultAnswer = AskAnswer::No;
    if (workstation_.asker().ask(question) != AskAnswer::Yes)
        return;
    // The file goes to the recycle area beside it, its bytes kept as a version.
    QString problem;
    if (!PictureHistory::of(workstation_).recycleFile(path, problem))
        workstation_.asker().tell((problem.isEmpty() ? QString() : problem + u'\n')
                                  + QStringLiteral("삭제를 하지 못했습니다. 읽기 전용이거나 CD_ROM안의 그림인지 확인을 하세요"));
    // Refilled either way: a file another program removed meanwhile leaves the list too.
    fillFileList();
    // Keeps the same index, clamped to the new last row. For example, deleting row 5 of 6 makes
    // row 4 current. After the last file goes, -1 is passed and ignored.
    setActiveRow(qMin(row, files_.count() - 1));
}

void frmOrtivue::changeTitleFolder()
{
    if (!links_.chooseTitleFolder)
        return;
    const QString before = workstation_.globals.Title_Path;
    workstation_.Pgm_Clear();
    links_.chooseTitleFolder();
    const QString after = workstation_.globals.Title_Path;
    // Surrounding spaces and letter case are ignored, so "C:\Pics " and "c:\pics" count as the
    // same folder, and nothing is reloaded or saved.
    if (after.trimmed().toUpper() == before.trimmed().toUpper())
        return;
    workstation_.registerChanges().watchFolder(after);
    fillFileList();
    // QSaveFile replaces TitlePath.ini only on commit, so a failed write keeps the old content. If
    // the open fails, nothing is written.
    QSaveFile file(workstation_.dataFile(QStringLiteral("TitlePath.ini")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write((after + QStringLiteral("\r\n")).toUtf8());
        file.commit();
    }
}

} // namespace ortivue
