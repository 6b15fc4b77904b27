/*
 * A dialog for choosing a patient's chart number, one of their visit dates and that date's
 * pictures, then handing the choice over either to the bookmarks or to editing. A number typed or
 * built on the keypad lists its visit dates through listDatesOf. Choosing a date row lists its
 * pictures through listPicturesOf, and clicking a picture previews it. The delete, DICOM, history
 * and prior-studies buttons act on the current number, date row and picture selection.
 * listedChartNo_ keeps the number whose dates are shown, so refreshAfterChange can rebuild those
 * lists when the register reports changed pictures, then restore the date, the current entry and
 * the selection. The choice leaves through workstation_.program.Sel_ChtNo and Sel_Ymd.
 */
#include "viewer/frmChtNoSer.h"

#include "history/ActionAudit.h"
#include "history/PictureHistory.h"
#include "history/RecipeRendering.h"
#include "sharedslots/UnfiledPictures.h"
#include "sharedslots/VisitEditLoad.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "records/Class_Person.h"
#include "records/DicomSend.h"
#include "records/PictureFileName.h"
#include "records/VisitRegister.h"
#include "records/frmPersonSearch.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/RegisterChanges.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace ortivue {

namespace {

// The date grid starts with this many rows, and listDatesOf clears that many. It then resizes the
// grid to the visits found plus one for the all-dates row.
constexpr int kDateRows = 500;
// The digit keys stop appending once the number read from the box already has this many
// characters.
constexpr int kMaxChartNoLength = 15;
// listDatesOf appends " -> " and the patient's name to this caption. handOver reads the name back
// as the text after the first '>'.
const QString kPatientCaption = QStringLiteral(" 챠트번호 선택");

// Each inner list is one row of the keypad grid, and each string is a caption that keyClicked
// dispatches on. Digits append, "<--" erases, Clear empties the box, ? opens the patient search
// and Enter lists the dates. The remaining captions change nothing.
const QList<QStringList> keypadRows{
    {"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"}, {"0", ".", "<--", "+"}, {"Clear", "?", "Enter"}};

} // namespace

// With capture slots and no bookmark search, handOver never asks a question. Opened from capture,
// it loads the visit for editing; opened otherwise, it just closes.
frmChtNoSer::frmChtNoSer(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent)
    : frmChtNoSer(workstation, &captureSlots, {}, parent)
{
}

// A null captureSlots always sends handOver to the bookmarks path. An empty searchBookmarks means
// handOver never asks which path to take.
frmChtNoSer::frmChtNoSer(Workstation& workstation, CaptureSlotAccess* captureSlots, BookmarkSearch searchBookmarks,
                         QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , captureSlots_(captureSlots)
    , searchBookmarks_(std::move(searchBookmarks))
    , openedFromCapture_(workstation.program.Call_Mode == 9)
    , chartNoBox_(new QLineEdit(this))
    , patientPanel_(new QLabel(kPatientCaption, this))
    , dateGrid_(new QTableWidget(kDateRows, 1, this))
    , pictureList_(new QListWidget(this))
    , preview_(new QLabel(this))
    , previews_(new PreviewMaker(this))
{
    tellWhenPreviewsUnavailable(workstation_, *previews_);
    setWindowTitle(QStringLiteral("아래에서 불러오고 싶은 날자를 선택하세요."));
    // Closing only hides the dialog and keeps the object, so handOver and the cancel button can
    // close it while its owner keeps using it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    chartNoBox_->setObjectName(QStringLiteral("chartNoBox"));
    // The number is always read back through chartNoFromMaskedBox rather than from the raw text,
    // here and in keyClicked.
    chartNoBox_->setInputMask(QStringLiteral("xxxxxx-xxxxxxx"));
    patientPanel_->setObjectName(QStringLiteral("patientPanel"));
    patientPanel_->setFrameShape(QFrame::Panel);
    dateGrid_->setObjectName(QStringLiteral("dateGrid"));
    dateGrid_->setHorizontalHeaderLabels({QStringLiteral(" 저장된 일자별 리스트")});
    dateGrid_->horizontalHeader()->setStretchLastSection(true);
    dateGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One whole row is selected at a time, so the current row is the date that the buttons and
    // handOver act on.
    dateGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dateGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    pictureList_->setObjectName(QStringLiteral("pictureList"));
    // Several pictures may be selected. sendToArchive sends all of them and refreshAfterChange
    // restores them, but deletePicture and showHistory use only the first one selected.
    pictureList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setMinimumSize(240, 180);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::Panel);

    auto* keypad = new QGridLayout;
    for (int r = 0; r < keypadRows.size(); ++r) {
        for (int c = 0; c < keypadRows[r].size(); ++c) {
            const QString caption = keypadRows[r][c];
            auto* button = new QPushButton(caption, this);
            // The keys are not auto-default and take no focus, so a click leaves the focus where
            // it was and Return in the box presses none of them.
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            keypad->addWidget(button, r, c);
            // keys_ lets key() find a button by its caption.
            keys_ << button;
            connect(button, &QPushButton::clicked, this, [this, caption] { keyClicked(caption); });
        }
    }
    // None of these buttons is auto-default, so Return in the chart number box only lists the
    // dates; it does not press OK or a delete.
    auto makeButton = [this](const QString& caption, const QString& name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* deleteVisitButton = makeButton(QStringLiteral("삭  제"), QStringLiteral("deleteVisitButton"));
    QPushButton* deletePictureButton = makeButton(QStringLiteral("삭 제"), QStringLiteral("deletePictureButton"));
    QPushButton* okButton = makeButton(QStringLiteral("확 인"), QStringLiteral("okButton"));
    QPushButton* cancelButton = makeButton(QStringLiteral("취  소"), QStringLiteral("cancelButton"));
    QPushButton* dicomButton = makeButton(QStringLiteral("DICOM 전송"), QStringLiteral("dicomSendButton"));
    historyButton_ = makeButton(QStringLiteral("그림 이력"), QStringLiteral("historyButton"));
    // Stays disabled until setShowPictureHistory gives it an opener.
    historyButton_->setEnabled(false);
    priorStudiesButton_ = makeButton(QStringLiteral("이전 검사 불러오기"), QStringLiteral("priorStudiesButton"));
    // Stays disabled until setShowPriorStudies gives it an opener.
    priorStudiesButton_->setEnabled(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("챠트번호"), this), 0, 0);
    layout->addWidget(chartNoBox_, 0, 1);
    layout->addLayout(keypad, 1, 0, 1, 2);
    layout->addWidget(patientPanel_, 2, 0, 1, 2);
    layout->addWidget(dateGrid_, 0, 2, 3, 1);
    layout->addWidget(deleteVisitButton, 3, 2);
    layout->addWidget(new QLabel(QStringLiteral(" 타이틀내 사진 미리보기"), this), 0, 3);
    layout->addWidget(preview_, 1, 3);
    layout->addWidget(pictureList_, 2, 3);
    layout->addWidget(deletePictureButton, 3, 3);
    layout->addWidget(okButton, 4, 2);
    layout->addWidget(cancelButton, 4, 3);
    layout->addWidget(dicomButton, 4, 0);
    layout->addWidget(historyButton_, 4, 1);
    layout->addWidget(priorStudiesButton_, 3, 0, 1, 2);
    resize(820, 520);
    centreOnScreen(this);
    makeTopmostWithoutActivation(this);

    connect(chartNoBox_, &QLineEdit::returnPressed, this, &frmChtNoSer::listDates);
    // Filtered so that entering the box selects its text; see eventFilter.
    chartNoBox_->installEventFilter(this);
    // Keyboard moves and clicks both list the pictures. A click on the row that is already current
    // lists them again.
    connect(dateGrid_, &QTableWidget::currentCellChanged, this, [this](int row) { listPictures(row); });
    connect(dateGrid_, &QTableWidget::cellClicked, this, [this](int row) { listPictures(row); });
    connect(dateGrid_, &QTableWidget::cellDoubleClicked, this, [this] { handOver(); });
    connect(pictureList_, &QListWidget::itemClicked, this, [this] { showPreview(); });
    connect(deleteVisitButton, &QPushButton::clicked, this, &frmChtNoSer::deleteVisit);
    connect(deletePictureButton, &QPushButton::clicked, this, &frmChtNoSer::deletePicture);
    connect(okButton, &QPushButton::clicked, this, &frmChtNoSer::handOver);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(dicomButton, &QPushButton::clicked, this, &frmChtNoSer::sendToArchive);
    connect(historyButton_, &QPushButton::clicked, this, &frmChtNoSer::showHistory);
    connect(priorStudiesButton_, &QPushButton::clicked, this, &frmChtNoSer::showPriorStudies);
    // Every change to the picture register reaches refreshAfterChange, which ignores changes about
    // other patients.
    connect(&workstation_.registerChanges(), &RegisterChanges::picturesChanged, this, &frmChtNoSer::refreshAfterChange);
}

void frmChtNoSer::setShowPictureHistory(HistoryOpener opener)
{
    showPictureHistory_ = std::move(opener);
    // Enabled exactly while an opener is held.
    historyButton_->setEnabled(bool(showPictureHistory_));
}

void frmChtNoSer::showHistory()
{
    const QString chartNo = this->chartNo();
    if (!showPictureHistory_)
        return;
    if (chartNo.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("챠트번호를 넣으세요."), QStringLiteral("그림 이력"),
                                  AskIcon::Information);
        return;
    }
    const QList<QListWidgetItem*> selected = pictureList_->selectedItems();
    // With nothing selected the path is empty. Otherwise it is the first selected entry's file in
    // the folder that Setup(40) names.
    const QString path =
        selected.isEmpty() ? QString() : pictureFilePath(workstation_.Setup(40), selected.first()->text());
    showPictureHistory_(chartNo, path);
}

void frmChtNoSer::setShowPriorStudies(PriorStudiesOpener opener)
{
    showPriorStudies_ = std::move(opener);
    priorStudiesButton_->setEnabled(bool(showPriorStudies_));
}

void frmChtNoSer::showPriorStudies()
{
    if (!showPriorStudies_)
        return;
    if (chartNo().isEmpty()) {
        workstation_.asker().tell(QStringLiteral("챠트번호를 넣으세요."), QStringLiteral("이전 검사 불러오기"),
                                  AskIcon::Information);
        return;
    }
    showPriorStudies_(chartNo());
}

void frmChtNoSer::sendToArchive()
{
    const QString ymd = ymdOfDateRow(currentDateRow());
    // The all-dates row is not a single visit, so it is refused just like having no row at all.
    if (ymd.isEmpty() || ymd == kAllDates) {
        workstation_.asker().tell(QStringLiteral("전송할 날짜를 선택하세요."), QStringLiteral("DICOM 전송"),
                                  AskIcon::Information);
        return;
    }
    // Pictures picked in the list go alone; otherwise the whole visit.
    QStringList picked;
    for (const QListWidgetItem* item : pictureList_->selectedItems())
        picked << item->text();
    RecipeRendering adjusted(workstation_);
    sendVisitToArchive(workstation_, this, chartNo(), ymd, ActionAudit::dicomSent(workstation_), picked, &adjusted);
}

bool frmChtNoSer::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the box selects its text, so a new number replaces the old one.
    if (watched == chartNoBox_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, chartNoBox_, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

QPushButton* frmChtNoSer::key(const QString& caption) const
{
    // Returns the first button with that caption, or null when there is none.
    for (QPushButton* button : keys_)
        if (button->text() == caption)
            return button;
    return nullptr;
}

QString frmChtNoSer::chartNo() const
{
    return chartNoFromMaskedBox(chartNoBox_);
}

void frmChtNoSer::keyClicked(const QString& caption)
{
    // Saved because the patient search can change the program state. It is written back after
    // every branch below.
    const qint16 callMode = workstation_.program.Call_Mode;
    const QString current = chartNo();
    bool refocus = true;
    // A single digit is appended only below the limit. For example, 14 characters plus "7" gives
    // 15, and every later digit is ignored.
    if (caption.size() == 1 && caption.at(0).isDigit()) {
        if (current.size() < kMaxChartNoLength)
            chartNoBox_->setText(current + caption);
    } else if (caption == u"<--") {
        // On an empty box the erase key does nothing.
        if (!current.isEmpty())
            chartNoBox_->setText(current.left(current.size() - 1));
    } else if (caption == u"Clear") {
        chartNoBox_->clear();
    } else if (caption == u"?") {
        refocus = false;
        // Cleared first, so a search closed without a choice leaves them empty and nothing is
        // listed.
        workstation_.program.Sel_ChtNo.clear();
        workstation_.program.Sel_Ymd.clear();
        // The dialog stays hidden while the modal search runs, then is shown again whether or not
        // a patient was chosen.
        hide();
        frmPersonSearch search(workstation_, parentWidget());
        search.exec();
        if (!workstation_.program.Sel_ChtNo.isEmpty()) {
            chartNoBox_->setText(workstation_.program.Sel_ChtNo);
            listDates();
        }
        show();
    } else if (caption == u"Enter") {
        refocus = false;
        listDates();
        dateGrid_->setFocus();
    } else {
        // Operator captions change nothing and leave the focus alone.
        refocus = false;
    }
    // Only digits, erase and Clear return the focus to the box. Enter moves it to the dates.
    if (refocus)
        chartNoBox_->setFocus();
    // The patient search empties the program state; the opener's mode stays.
    workstation_.program.Call_Mode = callMode;
}

void frmChtNoSer::listDates()
{
    listDatesOf(chartNo());
}

void frmChtNoSer::listDatesOf(const QString& number)
{
    // Everything shown for the previous number is cleared first, so a number with no visits leaves
    // only the all-dates row.
    patientPanel_->setText(kPatientCaption);
    pictureList_->clear();
    preview_->clear();
    // Signals stay blocked until the method returns, so replacing rows does not fire
    // currentCellChanged and list pictures from a half-built grid.
    const QSignalBlocker blocker(dateGrid_);
    Grid_Clear(dateGrid_, 1, 1, 1, dateGrid_->rowCount(), 12, kDateRows, 1, 1);
    dateGrid_->setItem(0, 0, new QTableWidgetItem(kAllDates));

    // Stored before the lookups, so refreshAfterChange rebuilds this number even if the box is
    // edited later.
    listedChartNo_ = number;
    Class_Setup& setup = workstation_.currentSetup();
    Class_Person person(workstation_.db(), workstation_.asker());
    person.setDbPath(setup.Path_Person());
    person.setFindItem(number);
    person.Find();
    if (person.Finded())
        patientPanel_->setText(kPatientCaption + QStringLiteral(" -> ") + person.Rec_Name());

    QList<VisitDate> visits;
    DbError error;
    // Row 0 stays the all-dates row and visit i goes to row i+1, so three visits give four rows.
    // Whatever was listed is shown before any error is told.
    const bool ok = VisitRegister(workstation_.db(), setup.Path_ChartGrp()).listDates(number, visits, error);
    dateGrid_->setRowCount(int(visits.size()) + 1);
    for (int i = 0; i < visits.size(); ++i)
        dateGrid_->setItem(i + 1, 0, new QTableWidgetItem(visitDateRowText(visits.at(i))));
    if (!ok)
        workstation_.asker().tell(dbErrorMessage(error));
}

QString frmChtNoSer::currentDateRow() const
{
    const QTableWidgetItem* item = dateGrid_->currentRow() >= 0 ? dateGrid_->item(dateGrid_->currentRow(), 0) : nullptr;
    // Returns trimmed text, or an empty string when there is no current row or no item in it.
    return item ? item->text().trimmed() : QString();
}

void frmChtNoSer::listPictures(int row)
{
    listPicturesOf(row, chartNo());
}

void frmChtNoSer::listPicturesOf(int row, const QString& number)
{
    // The list is cleared in every case. An empty number, no row, or a row that yields no date
    // lists nothing.
    pictureList_->clear();
    const QTableWidgetItem* item = row >= 0 ? dateGrid_->item(row, 0) : nullptr;
    const QString rowText = item ? item->text().trimmed() : QString();
    const QString ymd = ymdOfDateRow(rowText);
    if (number.isEmpty() || rowText.isEmpty() || ymd.isEmpty())
        return;
    QStringList files;
    QStringList keys;
    DbError error;
    const bool ok = VisitRegister(workstation_.db(), workstation_.currentSetup().Path_ChartGrp())
                        .listPictures(number, ymd, files, error, &keys);
    // Each entry keeps its row's key: a delete finds the row by it, whatever the file's name.
    for (int i = 0; i < files.size(); ++i) {
        auto* entry = new QListWidgetItem(files[i], pictureList_);
        // keys.value gives an empty key when there are fewer keys than files. deletePicture then
        // deletes nothing and reports it.
        entry->setData(Qt::UserRole, keys.value(i));
    }
    if (!ok)
        workstation_.asker().tell(dbErrorMessage(error));
}

void frmChtNoSer::refreshAfterChange(const QString& changed)
{
    // Nothing is done when no number has been listed yet or when RegisterChanges::concerns says
    // the change is about another patient.
    if (listedChartNo_.isEmpty() || !RegisterChanges::concerns(changed, listedChartNo_))
        return;
    // A date's row is known by its date: its titles may be what changed.
    const QString ymd = ymdOfDateRow(currentDateRow());
    QSet<QString> picked;
    for (const QListWidgetItem* item : pictureList_->selectedItems())
        picked.insert(item->text());
    const QString current = pictureList_->currentItem() ? pictureList_->currentItem()->text() : QString();
    // The lists show the patient listed last, whatever has been typed since.
    const QString number = listedChartNo_;
    listDatesOf(number);
    // The date is found by its value rather than its row index, because rows above it may have
    // been added or removed. Signals are blocked so setCurrentCell does not list pictures for
    // chartNo(), which may differ from number.
    for (int row = 0; row < dateGrid_->rowCount() && !ymd.isEmpty(); ++row) {
        const QTableWidgetItem* item = dateGrid_->item(row, 0);
        if (item && ymdOfDateRow(item->text()) == ymd) {
            {
                const QSignalBlocker quiet(dateGrid_);
                dateGrid_->setCurrentCell(row, 0);
            }
            listPicturesOf(row, number);
            break;
        }
    }
    // Entries are restored by text. Entries with equal text are all reselected, and the last of
    // them becomes current. NoUpdate keeps setCurrentItem from changing the selection being
    // restored.
    for (int row = 0; row < pictureList_->count(); ++row) {
        QListWidgetItem* item = pictureList_->item(row);
        if (item->text() == current)
            pictureList_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        item->setSelected(picked.contains(item->text()));
    }
    if (pictureList_->currentItem())
        showPreview();
}

void frmChtNoSer::showPreview()
{
    const QListWidgetItem* item = pictureList_->currentItem();
    // Cleared first, so no entry, no path, or an unreadable file leaves the preview empty.
    preview_->clear();
    if (!item)
        return;
    const QString path = pictureFilePath(workstation_.Setup(40), item->text());
    if (path.isEmpty())
        return;
    // Loaded at the label's size, with previews_ making any stored preview the file lacks.
    const Picture picture = loadForHolder(path, preview_->size(), workstation_.pictureMemoryLimit(), previews_).picture;
    if (!picture.holdsPicture())
        return;
    // The view image is made at the label's size and then scaled to fit it, keeping the aspect
    // ratio.
    preview_->setPixmap(QPixmap::fromImage(picture.viewImage(preview_->size())).scaled(preview_->size(), Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation));
}

void frmChtNoSer::deleteVisit()
{
    const QString ymd = ymdOfDateRow(currentDateRow());
    const QString number = chartNo();
    if (ymd.isEmpty() || ymd == kAllDates || number.isEmpty())
        return;
    const QString question = QStringLiteral("챠트번호 '") + number + QStringLiteral("'의 화상자료 일자가 '") + ymd +
                             QStringLiteral("'인 것을 모두 삭제합니다.");
    // No is the default answer, so pressing Return alone deletes nothing.
    if (!workstation_.asker().askYesNo(question, QStringLiteral("화상자료 삭제"), AskIcon::Question, AskAnswer::No))
        return;
    // The files go to the recycle area; a delete that cannot keep them changes nothing and says why.
    QString problem;
    // A negative result means nothing was deleted, and problem holds the reason.
    if (PictureHistory::of(workstation_).deleteVisit(number, ymd, problem) < 0)
        workstation_.asker().tell(problem, QStringLiteral("화상자료 삭제"), AskIcon::Warning);
    // The dates are listed again in every case, which also empties the picture list and the
    // preview.
    listDates();
}

void frmChtNoSer::deletePicture()
{
    const QString ymd = ymdOfDateRow(currentDateRow());
    const QString number = chartNo();
    if (pictureList_->count() == 0 || ymd.isEmpty() || ymd == kAllDates || number.isEmpty())
        return;
    // Only a picture the user selected is deleted.
    if (pictureList_->selectedItems().isEmpty())
        return;
    QListWidgetItem* chosen = pictureList_->selectedItems().first();
    // Made current so that the entry named in the question is the one highlighted.
    pictureList_->setCurrentItem(chosen);
    const QString item = chosen->text();
    const QString question = QStringLiteral("챠트번호 '") + number + QStringLiteral("'의 화상자료 일자가 '") + ymd +
                             QStringLiteral("'인 것 중에 '") + item + QStringLiteral("'을(를) 삭제합니다.");
    if (!workstation_.asker().askYesNo(question, QStringLiteral("화상자료 삭제"), AskIcon::Question, AskAnswer::No))
        return;
    const QString key = chosen->data(Qt::UserRole).toString();
    // The file goes to the recycle area with its row. A row another workstation changed or
    // deleted meanwhile, or a delete that could not keep the file, leaves everything as it
    // was: the user hears of it instead of nothing.
    QString problem;
    // Without a key there is no row to find, so the result is treated as nothing deleted.
    const int deleted = key.isEmpty() ? 0 : PictureHistory::of(workstation_).deletePicture(key, problem);
    if (deleted <= 0) {
        // When the delete gave no reason, the user is told the picture was already deleted or
        // changed.
        const QString cause = problem.isEmpty() ? QStringLiteral("화상자료가 이미 지워졌거나 바뀌었습니다.") : problem;
        workstation_.asker().tell(QStringLiteral("'%1'을(를) 삭제하지 못했습니다.\n%2").arg(item, cause),
                                  QStringLiteral("화상자료 삭제"), AskIcon::Warning);
    }
    // The dates are listed again whatever the outcome, so the lists show the register as it is
    // now.
    listDates();
}

void frmChtNoSer::handOver()
{
    // Hidden, with pending events processed, so the dialog is off the screen before the question
    // or the load.
    hide();
    QCoreApplication::processEvents();
    const QString rowText = currentDateRow();
    const QString panel = patientPanel_->text();
    const qsizetype arrow = panel.indexOf(u'>');
    // The name is the panel's text after its first '>', as listDatesOf wrote it. A panel holding
    // only the caption gives an empty name.
    const QString name = arrow < 0 ? QString() : panel.mid(arrow + 1).trimmed();
    const QString number = chartNo();
    // Without a number or a date row nothing is handed over, and the dialog just closes.
    if (number.isEmpty() || rowText.isEmpty()) {
        close();
        return;
    }
    workstation_.program.Sel_ChtNo = number;
    workstation_.program.Sel_Ymd = ymdOfDateRow(rowText);
    // Goes to the bookmarks when there are no capture slots or the dialog was not opened from
    // capture. Otherwise the user is asked, and only when a bookmark search exists; Yes chooses
    // the bookmarks.
    bool toBookmarks = !captureSlots_ || !openedFromCapture_;
    if (!toBookmarks && searchBookmarks_)
        toBookmarks = workstation_.asker().askYesNo(QStringLiteral("확인(Yes) : 비교용으로 북마크에 불러오기\r\n\r\n"
                                                                   "아니오(No) : 환자의 화상 수정상태로 불러오기"),
                                                    QStringLiteral("환자 화상 불러오기"), AskIcon::Question);
    if (toBookmarks) {
        if (searchBookmarks_)
            searchBookmarks_();
        close();
        return;
    }
    // All dates at once are no visit to edit; unfiled pictures are replaced only when the
    // user agrees.
    if (workstation_.program.Sel_Ymd == kAllDates
        || !mayDiscardUnfiledPictures(workstation_.capture, workstation_.asker())) {
        close();
        return;
    }
    // captureSlots_ is non-null here, because reaching this point needs toBookmarks to be false.
    loadVisitForEditing(workstation_, *captureSlots_, number, name, workstation_.program.Sel_Ymd);
    close();
}

} // namespace ortivue
