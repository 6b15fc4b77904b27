/*
 * The save dialog's code builds its controls once and, on the first show only, fills the title
 * lists, the waiting-list filters and the patient fields from the workstation's capture state,
 * falling back to a hand-off file when the chart number or name is blank. It then restores the
 * state filter from a one-line settings file and reads the waiting list. That list comes either
 * from the list database, read at once row by row, or from a worklist read in the background,
 * where a counter lets only the latest reading fill the grid. Filing goes through PictureFiler,
 * and the dialog closes only when every slot was filed. Closing writes the state filter's index
 * back to the settings file.
 */
#include "capture/frmCaptureInset.h"

#include "platform/db/DbErrorMessage.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "capture/FilingDayCheck.h"
#include "capture/HandOffFile.h"
#include "capture/WaitingList.h"
#include "capture/WorklistWaitingList.h"
#include "platform/ask/Asker.h"
#include "records/CaptureModule.h"
#include "records/Class_Person.h"
#include "records/frmPersonSearch.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "widgets/CommandButton.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

namespace ortivue {

namespace {

// Columns of the waiting grid; fitColumnsWhole is given one fewer, so the columns up to the chart
// number stay in sight and the last one lies beyond them.
constexpr int kWaitingColumns = 8;

// The width a combo box leaves for its text beside the arrow.
int filterTextRoom(const QComboBox* box)
{
    // The style is asked for the edit field's rectangle, so the room already leaves out the arrow
    // and the frame, whatever the style draws.
    QStyleOptionComboBox option;
    option.initFrom(box);
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

} // namespace

frmCaptureInset::frmCaptureInset(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , workstation_(workstation)
    , captureSlots_(captureSlots)
{
    setWindowTitle(QStringLiteral("화상저장"));
    setModal(false);
    setFixedSize(twipsRect(0, 0, 5700, 7755).size());
    buildControls();
    // Called after the controls exist, so the whole built window is what is put on top.
    makeTopmostWithoutActivation(this);
}

void frmCaptureInset::buildControls()
{
    auto label = [this](const QString& text, int top, int height) {
        auto* caption = new QLabel(text, this);
        caption->setGeometry(twipsRect(90, top, 1440, height));
        caption->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    };
    MaskEdBox1 = new QLineEdit(this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1->setGeometry(twipsRect(1590, 90, 2955, 375));
    // Lets eventFilter select the chart number whenever the box takes the focus, so a new number
    // replaces the old one as it is typed.
    MaskEdBox1->installEventFilter(this);
    label(QStringLiteral("챠트번호"), 90, 375);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(1590, 540, 2955, 345));
    label(QStringLiteral("성    명"), 540, 345);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setGeometry(twipsRect(1590, 930, 2955, 360));
    label(QStringLiteral("대 분류명"), 930, 360);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setGeometry(twipsRect(1590, 1350, 2955, 360));
    // The titles' drop-down rows get the height of list rows, not the style's tight menu rows.
    for (QComboBox* titles : {Combo1, Combo2})
        titles->setItemDelegate(new QStyledItemDelegate(titles));
    label(QStringLiteral("소 분류명"), 1350, 360);
    SSDateCombo1 = new QDateEdit(this);
    SSDateCombo1->setObjectName(QStringLiteral("SSDateCombo1"));
    SSDateCombo1->setGeometry(twipsRect(1590, 1770, 2955, 375));
    SSDateCombo1->setCalendarPopup(true);
    SSDateCombo1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SSDateCombo1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    label(QStringLiteral("저장일자"), 1770, 375);

    SSCommand1 = commandButton(this, QStringLiteral("이름 색인"), QStringLiteral("SSCommand1"), twipsRect(4620, 330, 990, 1545));
    SSCommand2 = commandButton(this, QStringLiteral("확 인"), QStringLiteral("SSCommand2"), twipsRect(90, 2340, 1860, 615));
    SSCommand4 = commandButton(this, QStringLiteral("저장후 클리어"), QStringLiteral("SSCommand4"), twipsRect(1980, 2340, 1890, 615));
    SSCommand3 = commandButton(this, QStringLiteral("취 소"), QStringLiteral("SSCommand3"), twipsRect(3900, 2340, 1710, 615));

    SSPanel2 = new QLabel(QStringLiteral("대기자 List"), this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setGeometry(twipsRect(60, 3090, 5565, 405));
    SSPanel2->setAlignment(Qt::AlignCenter);
    SSPanel2->setFrameShape(QFrame::Panel);
    DeGiCom = commandButton(this, QString(), QStringLiteral("DeGiCom"), twipsRect(60, 3510, 660, 615));
    DeGiCom->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    DeGiCom->setToolTip(QStringLiteral("대기자 다시 읽기"));
    // Left edges and widths in twips of the department, room and state filters, all on one row;
    // index i matches DeGiComBo[i].
    const int filterLefts[3] = {750, 2730, 4230};
    const int filterWidths[3] = {1950, 1470, 1380};
    for (int i = 0; i < 3; ++i) {
        DeGiComBo[i] = new QComboBox(this);
        DeGiComBo[i]->setObjectName(QStringLiteral("DeGiComBo%1").arg(i));
        DeGiComBo[i]->setEditable(false);
        DeGiComBo[i]->setGeometry(twipsRect(filterLefts[i], 3660, filterWidths[i], 360));
    }
    DeGiSpread = new QTableWidget(0, kWaitingColumns, this);
    DeGiSpread->setObjectName(QStringLiteral("DeGiSpread"));
    DeGiSpread->setGeometry(twipsRect(90, 4140, 5505, 3510));
    DeGiSpread->setHorizontalHeaderLabels(waitingListHeadings(false));
    DeGiSpread->verticalHeader()->hide(); // row numbers would take the room the columns need
    DeGiSpread->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DeGiSpread->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(MaskEdBox1, &QLineEdit::returnPressed, this, &frmCaptureInset::lookUpChartNo);
    connect(SSCommand1, &QPushButton::clicked, this, &frmCaptureInset::searchByName);
    // Both save buttons share fileSlots; only "저장후 클리어" empties the capture slots after a filing
    // in which every slot was filed.
    connect(SSCommand2, &QPushButton::clicked, this, [this] { fileSlots(false); });
    connect(SSCommand4, &QPushButton::clicked, this, [this] { fileSlots(true); });
    connect(SSCommand3, &QPushButton::clicked, this, &QDialog::close);
    connect(DeGiCom, &QPushButton::clicked, this, &frmCaptureInset::DegiListSearch);
    // The signal also carries the column; only the row matters, since pickWaiting reads fixed
    // columns of it.
    connect(DeGiSpread, &QTableWidget::cellDoubleClicked, this, [this](int row) { pickWaiting(row); });
}

QString frmCaptureInset::settingsPath() const
{
    // The file holds a single line: the state filter's index, written by closeEvent and read back
    // by fillFromRecords.
    return workstation_.dataFile(QStringLiteral("ini/capture_degi.ini"));
}

void frmCaptureInset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, and searchByName hides and shows the dialog again; the flag
    // keeps centring and filling to the first show, so the fields the user typed survive the index
    // search and the filters are not filled twice.
    if (opened_)
        return;
    opened_ = true;
    centreOnScreen(this);
    fillFromRecords();
}

void frmCaptureInset::fillFromRecords()
{
    Skin_Load(this, workstation_.dataDir(), QStringLiteral("켑쳐"));
    Skin_Load(SSPanel2, workstation_.dataDir(), QStringLiteral("켑쳐_Head"));

    Class_Setup& setup = workstation_.currentSetup();
    Combo1->clear();
    Combo1->addItems(Title_List_Fill(workstation_.db(), workstation_.asker(), setup.Path_ChartGrp(), 1));
    // No title is preselected: the boxes start empty rather than showing the first entry.
    Combo1->setCurrentIndex(-1);
    Combo2->clear();
    Combo2->addItems(Title_List_Fill(workstation_.db(), workstation_.asker(), setup.Path_ChartGrp(), 2));
    Combo2->setCurrentIndex(-1);

    DeGiComBo[0]->addItems(waitingDepartmentEntries(workstation_));
    DeGiComBo[1]->addItems(waitingRoomEntries());
    DeGiComBo[2]->addItems(waitingStateEntries());
    for (QComboBox* filter : DeGiComBo) {
        // Entry 0 of each filter means "all"; DegiListSearch turns it into a filter value of 0.
        filter->setCurrentIndex(0);
        // The filters' places are narrow: their entries are shown whole in a smaller font.
        QString widest;
        // The widest entry is found by pixel advance in the box's current font, starting from an
        // empty string, so any non-empty entry is wider than it.
        for (int i = 0; i < filter->count(); ++i)
            if (filter->fontMetrics().horizontalAdvance(filter->itemText(i)) > filter->fontMetrics().horizontalAdvance(widest))
                widest = filter->itemText(i);
        shrinkFontToFit(filter, widest, filterTextRoom(filter));
    }

    const CaptureState& state = workstation_.capture;
    MaskEdBox1->setText(state.Cur_ChtNo);
    Text1->setText(state.Cur_Name);
    // Cur_Ymd is read as yyyyMMdd; a blank or malformed value gives an invalid date, and the box
    // then shows today.
    const QDate day = QDate::fromString(state.Cur_Ymd.trimmed(), QStringLiteral("yyyyMMdd"));
    SSDateCombo1->setDate(day.isValid() ? day : QDate::currentDate());

    if (state.Cur_ChtNo.trimmed().isEmpty() || state.Cur_Name.trimmed().isEmpty()) {
        // The hand-off file is read only when the chart number or the name is blank, and its
        // proposal replaces both fields together.
        if (const auto proposal = readHandOffFile(handOffFilePath(workstation_))) {
            MaskEdBox1->setText(proposal->chartNo);
            Text1->setText(proposal->name);
        }
    }

    QFile settings(settingsPath());
    if (settings.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool ok = false;
        const int position = QTextStream(&settings).readLine().trimmed().toInt(&ok);
        // A line that is not a number, or an index past the state filter's entries, leaves the
        // filter on entry 0.
        if (ok && position >= 0 && position < DeGiComBo[2]->count())
            DeGiComBo[2]->setCurrentIndex(position);
    }
    // Read last, so the restored filters and the date box's day are the ones the search uses.
    DegiListSearch();
}

void frmCaptureInset::DegiListSearch()
{
    Grid_Clear(DeGiSpread, 1, 1, kWaitingColumns, DeGiSpread->rowCount(), 12, DeGiSpread->rowCount(), 1, 1);
    const WaitingListSource source = waitingListSourceFromSetup(workstation_);
    // Headings are set again on each reading, since the source can differ between readings.
    DeGiSpread->setHorizontalHeaderLabels(waitingListHeadings(source.fromWorklist));
    // The filters are the list database's columns; a worklist has none of them.
    for (QComboBox* filter : DeGiComBo)
        filter->setEnabled(!source.fromWorklist);
    if (source.fromWorklist) {
        readWorklist(source);
        return;
    }
    ++waitingReadings_; // a worklist answer still under way is no longer wanted
    WaitingFilters filters;
    // Each filter passes 0 on entry 0; otherwise the number that waitingEntryNumber takes from the
    // entry's text.
    filters.department = DeGiComBo[0]->currentIndex() > 0 ? waitingEntryNumber(DeGiComBo[0]->currentText()) : 0;
    filters.room = DeGiComBo[1]->currentIndex() > 0 ? waitingEntryNumber(DeGiComBo[1]->currentText()) : 0;
    filters.state = DeGiComBo[2]->currentIndex() > 0 ? waitingEntryNumber(DeGiComBo[2]->currentText()) : 0;
    int row = 0;
    DbError error;
    // The reading runs to its end inside this call: the row callback fills the grid in order
    // through the captured counter, and the count callback puts the number of patients in the
    // title.
    const bool ok = WaitingListReader(workstation_).read(
        SSDateCombo1->date(), filters, [this, &row](const WaitingRow& cells) { showWaitingRow(row++, cells); },
        [this](int count) { setWindowTitle(QStringLiteral("대기자 : %1 명").arg(count)); }, error);
    // Headings and values whole; name to chart number in sight, the database beyond them.
    fitColumnsWhole(DeGiSpread, kWaitingColumns - 1);
    if (!ok)
        workstation_.asker().tell(dbErrorMessage(error));
}

void frmCaptureInset::showWaitingRow(int row, const WaitingRow& cells)
{
    // The grid grows one row at a time as rows arrive; a row number below rowCount reuses the
    // existing row.
    if (row >= DeGiSpread->rowCount())
        DeGiSpread->setRowCount(row + 1);
    for (int column = 0; column < kWaitingColumns; ++column)
        DeGiSpread->setItem(row, column, new QTableWidgetItem(cells[size_t(column)]));
}

void frmCaptureInset::readWorklist(const WaitingListSource& source)
{
    setWindowTitle(QStringLiteral("대기자 : 작업 목록 조회 중"));
    // The number this reading takes; any later DegiListSearch raises waitingReadings_, and this
    // answer is then dropped when it arrives.
    const int reading = ++waitingReadings_;
    auto* watcher = new QFutureWatcher<WorklistAnswer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, reading] {
        // The watcher is freed whether its answer is used or dropped.
        watcher->deleteLater();
        if (reading != waitingReadings_)
            return; // a later reading owns the grid
        const WorklistAnswer answer = watcher->result();
        for (int row = 0; row < answer.rows.size(); ++row)
            showWaitingRow(row, answer.rows[row]);
        setWindowTitle(QStringLiteral("대기자 : %1 명").arg(answer.rows.size()));
        fitColumnsWhole(DeGiSpread, kWaitingColumns - 1);
        // The rows that did arrive are shown first, then the error is told.
        if (!answer.error.isEmpty())
            workstation_.asker().tell(answer.error);
        // Emitted only on this path; the list database's reading has finished by the time
        // DegiListSearch returns.
        emit waitingListRead();
    });
    // The future is set only after the finished signal is connected, so no answer can arrive
    // unseen.
    watcher->setFuture(readWorklistInBackground(source, SSDateCombo1->date()));
}

void frmCaptureInset::lookUpChartNo()
{
    Text1->setFocus();
    // The name is cleared before the lookup, so a chart number that is not found leaves it empty
    // instead of showing the previous patient.
    Text1->clear();
    Class_Person person(workstation_.db(), workstation_.asker());
    person.setDbPath(workstation_.currentSetup().Path_Person());
    person.setFindItem(MaskEdBox1->text().trimmed());
    person.Find();
    if (person.Finded())
        Text1->setText(person.Rec_Name());
}

void frmCaptureInset::searchByName()
{
    // The selection is cleared first, so Sel_ChtNo is non-empty afterwards only when a patient was
    // chosen in the search.
    workstation_.Pgm_Clear();
    // Hidden while the modal search runs and shown again after it; opened_ keeps that second show
    // from refilling the fields.
    hide();
    frmPersonSearch search(workstation_, parentWidget());
    search.exec();
    show();
    if (!workstation_.program.Sel_ChtNo.isEmpty()) {
        MaskEdBox1->setText(workstation_.program.Sel_ChtNo);
        Text1->setText(workstation_.program.Sel_Name);
        Combo1->setFocus();
    }
}

void frmCaptureInset::pickWaiting(int row)
{
    DeGiSpread->setCurrentCell(row, 0);
    auto cell = [this, row](int column) {
        const QTableWidgetItem* item = DeGiSpread->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    // Column 0 holds the name and column 6 the chart number; a row with no name is ignored.
    if (cell(0).isEmpty())
        return;
    MaskEdBox1->setText(cell(6));
    Text1->setText(cell(0));
    Combo1->setFocus();
}

void frmCaptureInset::fileSlots(bool clearAfter)
{
    // Today's pictures under another day's visit are easily filed by mistake: said first.
    if (!MaskEdBox1->text().trimmed().isEmpty() &&
        !confirmFilingDay(workstation_.capture, workstation_.asker(), QDate::currentDate(), SSDateCombo1->date())) {
        SSDateCombo1->setFocus();
        return;
    }
    PictureFiler filer(workstation_.db(), workstation_.asker(), workstation_.capture, captureSlots_,
                       FilingPlaces::of(workstation_));
    // The date goes to the filer as a yyyyMMdd string, and the titles as their typed text,
    // untrimmed.
    lastFiling_ = filer.file(FilingInput{MaskEdBox1->text(), Text1->text(), SSDateCombo1->date().toString(QStringLiteral("yyyyMMdd")),
                                         Combo1->currentText(), Combo2->currentText()});
    // A slot that was not filed keeps its picture: the capture window is then not cleared and
    // the dialog stays open, so the user can act on the message.
    if (!lastFiling_.everySlotFiled()) {
        if (lastFiling_.status == FilingOutcome::Status::NoChartNo)
            MaskEdBox1->setFocus();
        return;
    }
    if (clearAfter)
        captureSlots_.Form_Clear2();
    close();
}

void frmCaptureInset::closeEvent(QCloseEvent* event)
{
    // The folder is made first, so the settings can be written even the first time.
    QDir().mkpath(workstation_.dataFile(QStringLiteral("ini")));
    QFile settings(settingsPath());
    if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        QTextStream(&settings) << DeGiComBo[2]->currentIndex() << '\n';
    QDialog::closeEvent(event);
}

bool frmCaptureInset::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MaskEdBox1 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, MaskEdBox1, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

} // namespace ortivue
