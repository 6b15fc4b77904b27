#include "viewer/frmOrtivue.h"

#include "history/PictureHistory.h"

#include "platform/ask/Asker.h"
#include "platform/picture/PictureFile.h"
#include "records/frmPersonSearch.h"
#include "viewer/BookmarksAside.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

namespace ortivue {

namespace {

constexpr int kWindowWidth = 11925;
constexpr int kWindowHeight = 8700;
constexpr int kSlotWidth = 2295;
constexpr int kSlotHeight = 1725;
constexpr int kColumnX[] = {2730, 5010, 7290, 9570};
constexpr int kRowY[] = {30, 1740, 3450, 5160, 6870};
constexpr int kButtonsTop = 780;
constexpr int kButtonHeight = 585;

const char* const kCaptions[] = {
    "타이틀 불러오기",    "자동 슬라이드 쇼",   "현재 타이틀 저장", "사진 화일명 표시",    "선택된 사진 효과 주기",
    "선택된 사진 지우기", "1화면 켑쳐",         "1화면 스켄",       "챠트번호로 불러오기", "검색(챠트별,이름별)",
    "화면내 사진 인쇄",   "기본 화면으로 가기", "종료(Exit)",
};

void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace

// The slot boxes as the board's rules see them.
class frmOrtivue::Holders : public SlotHolders {
public:
    explicit Holders(frmOrtivue& board)
        : board_(board)
    {
    }
    Picture picture(int slot) const override { return board_.Capture_Lead(slot)->picture(); }
    void setPicture(int slot, const Picture& picture) override
    {
        board_.Capture_Lead(slot)->setPicture(picture);
        if (QLabel* label = board_.nameLabel(slot))
            label->hide();
    }
    void setHighlight(int slot, bool on) override { board_.Capture_Lead(slot)->setSelected(on); }

private:
    frmOrtivue& board_;
};

frmOrtivue::frmOrtivue(Workstation& workstation, Links links, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , workstation_(workstation)
    , links_(std::move(links))
    , holders_(std::make_unique<Holders>(*this))
{
    setObjectName(QStringLiteral("frmOrtivue"));
    setWindowTitle(workstation_.Setup(6));
    QPalette shadow = palette();
    shadow.setColor(QPalette::Window, palette().color(QPalette::Dark));
    setPalette(shadow);
    setAutoFillBackground(true);
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    buildSlots(); // before anything that can touch a slot
    rules_ = std::make_unique<BoardSlots>(workstation_, *holders_);
    rules_->setSlotViewSize(twipsRect(0, 0, kSlotWidth, kSlotHeight).size() * devicePixelRatioF());
    rules_->captureDeselected = [this](int slot) {
        if (links_.captureDeselected)
            links_.captureDeselected(slot);
    };
    rules_->bookmarkDeselected = [this](int picture) {
        if (links_.bookmarkDeselected)
            links_.bookmarkDeselected(picture);
    };
    buildPanel();
    buildButtons();
    buildSearchPanel();
    buildEventMenu();
    updateLinkedButtons();

    SSPanel2_ = new QLabel(QStringLiteral("미리보기 작성중 ......"), this);
    SSPanel2_->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2_->setAlignment(Qt::AlignCenter);
    SSPanel2_->setFrameShape(QFrame::Panel);
    SSPanel2_->setAutoFillBackground(true);
    SSPanel2_->setGeometry(twipsRect(4500, 3600, 4500, 900));
    SSPanel2_->hide();

    placeOnScreen();
    if (links_.showIntro)
        links_.showIntro();
}

frmOrtivue::~frmOrtivue() = default;

void frmOrtivue::placeOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (area.width() > width())
        move(area.x() + (area.width() - width()) / 2, area.y() + qMax(0, (area.height() - height()) / 2));
    else
        move(twipsToPixels(-30), twipsToPixels(-30));
}

void frmOrtivue::buildPanel()
{
    OrtivuePanel_ = new QLabel(QStringLiteral("Ortivue"), this);
    OrtivuePanel_->setObjectName(QStringLiteral("OrtivuePanel"));
    OrtivuePanel_->setGeometry(twipsRect(0, 0, 2235, 765));
    OrtivuePanel_->setAlignment(Qt::AlignCenter);
    OrtivuePanel_->setFrameShape(QFrame::Panel);
    OrtivuePanel_->setFrameShadow(QFrame::Raised);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(18);
    font.setBold(true);
    OrtivuePanel_->setFont(font);
    Skin_Load(OrtivuePanel_, workstation_.dataDir(), QStringLiteral("켑쳐_Head"));
    OrtivuePanel_->installEventFilter(this);
}

void frmOrtivue::buildButtons()
{
    for (int index = 0; index < ButtonCount; ++index) {
        auto* button = new QPushButton(QString::fromUtf8(kCaptions[index]), this);
        button->setObjectName(QStringLiteral("OrtivueCom_%1").arg(index));
        const int height = index == Exit ? 885 : kButtonHeight;
        button->setGeometry(twipsRect(0, kButtonsTop + kButtonHeight * index, 2205, height));
        connect(button, &QPushButton::clicked, this, [this, index] { OrtivueCom_Click(index); });
        OrtivueCom_[static_cast<size_t>(index)] = button;
    }
    for (int row = 0; row < BoardSlots::kRows; ++row) {
        auto* button = new QPushButton(QStringLiteral("▶"), this);
        button->setObjectName(QStringLiteral("SelectCom_%1").arg(row));
        button->setGeometry(twipsRect(2250, kRowY[row], 495, 615));
        connect(button, &QPushButton::clicked, this, [this, row] { SelectCom_Click(row); });
        SelectCom_[static_cast<size_t>(row)] = button;
    }
}

void frmOrtivue::buildSlots()
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        auto* box = new PictureBox(this);
        box->setObjectName(QStringLiteral("Capture_Lead_%1").arg(slot));
        const int column = (slot - 1) % BoardSlots::kPerRow;
        const int row = (slot - 1) / BoardSlots::kPerRow;
        box->setGeometry(twipsRect(kColumnX[column], kRowY[row], kSlotWidth, kSlotHeight));
        box->setFitMode(FitMode::KeepAspect);
        box->setBackground(QColor(48, 48, 48));
        box->setScaleUnit(PictureBox::ScaleUnit::Pixels);
        connect(box, &PictureBox::mouseDown, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF) { slotPressed(slot, button); });
        connect(box, &PictureBox::mouseUp, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF position) {
                    slotReleased(slot, button, position);
                });
        Capture_Lead_[static_cast<size_t>(slot)] = box;

        auto* label = new QLabel(box);
        label->setGeometry(0, 0, 151, 20);
        label->setAutoFillBackground(true);
        label->hide();
        nameLabels_[static_cast<size_t>(slot)] = label;
    }
}

void frmOrtivue::buildSearchPanel()
{
    SSPanel1_ = new QFrame(this);
    SSPanel1_->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1_->setFrameShape(QFrame::Panel);
    SSPanel1_->setAutoFillBackground(true);
    SSPanel1_->setGeometry(twipsRect(0, kButtonsTop, 2235, 7815));

    MaskEdBox1_ = new QLineEdit(SSPanel1_);
    MaskEdBox1_->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1_->setGeometry(twipsRect(60, 60, 1215, 360));
    MaskEdBox1_->installEventFilter(this);
    connect(MaskEdBox1_, &QLineEdit::textEdited, this, [this] { searchTyped(); });

    nameIndex_ = new QPushButton(QStringLiteral("이름색인"), SSPanel1_);
    nameIndex_->setObjectName(QStringLiteral("nameIndex"));
    nameIndex_->setGeometry(twipsRect(1305, 60, 870, 360));
    connect(nameIndex_, &QPushButton::clicked, this, [this] {
        workstation_.Pgm_Clear();
        frmPersonSearch search(workstation_, this);
        search.exec();
        if (workstation_.program.Sel_ChtNo.isEmpty())
            return;
        MaskEdBox1_->setText(workstation_.program.Sel_ChtNo);
        searchTyped();
    });

    vaSpread3_ = new QTableWidget(0, 2, SSPanel1_);
    vaSpread3_->setObjectName(QStringLiteral("vaSpread3"));
    vaSpread3_->setGeometry(twipsRect(60, 480, 2115, 4500));
    vaSpread3_->setHorizontalHeaderLabels({QStringLiteral("화일명"), QStringLiteral("경로")});
    vaSpread3_->setColumnHidden(1, true);
    vaSpread3_->horizontalHeader()->setStretchLastSection(true);
    vaSpread3_->verticalHeader()->setDefaultSectionSize(18);
    vaSpread3_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread3_->setSelectionMode(QAbstractItemView::SingleSelection);
    vaSpread3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(vaSpread3_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow)
            showPreview(row);
    });
    connect(vaSpread3_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (doubleClickLoading_)
            loadChartRun();
    });

    auto* preview = new PictureBox(SSPanel1_);
    preview->setObjectName(QStringLiteral("Capture_Lead_0"));
    preview->setGeometry(twipsRect(60, 5040, 2115, 1590));
    preview->setFitMode(FitMode::KeepAspect);
    Capture_Lead_[0] = preview;

    delete_ = new QPushButton(QStringLiteral("삭제"), SSPanel1_);
    delete_->setObjectName(QStringLiteral("deleteFile"));
    delete_->setGeometry(twipsRect(60, 6690, 1020, 420));
    connect(delete_, &QPushButton::clicked, this, &frmOrtivue::deleteActiveFile);

    changeFolder_ = new QPushButton(QStringLiteral("경로 변경"), SSPanel1_);
    changeFolder_->setObjectName(QStringLiteral("changeFolder"));
    changeFolder_->setGeometry(twipsRect(1155, 6690, 1020, 420));
    connect(changeFolder_, &QPushButton::clicked, this, &frmOrtivue::changeTitleFolder);

    SSPanel1_->hide();
}

void frmOrtivue::buildEventMenu()
{
    EventMenu_ = new QMenu(QStringLiteral("효과주기"), this);
    EventMenu_->setObjectName(QStringLiteral("EventMenu"));
    const struct {
        const char* name;
        const char* caption;
        BoardSlots::Effect effect;
    } items[] = {
        {"MenuUD", "상하 뒤집기", BoardSlots::Effect::Flip},     {"MenuLR", "좌우 뒤집기", BoardSlots::Effect::Mirror},
        {"MenuBW", "흑백으로", BoardSlots::Effect::Grey},        {"MenuNT", "네거티브", BoardSlots::Effect::Negative},
        {"MenuSP", "선명하게", BoardSlots::Effect::Sharpen},     {"MenuES", "엠보싱", BoardSlots::Effect::Emboss},
        {"MenuRP", "원래대로....", BoardSlots::Effect::Restore},
    };
    for (const auto& item : items) {
        if (item.effect == BoardSlots::Effect::Restore)
            EventMenu_->addSeparator();
        QAction* action = EventMenu_->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        const BoardSlots::Effect effect = item.effect;
        connect(action, &QAction::triggered, this, [this, effect] { applyEffect(effect); });
    }
    EventMenu_->addSeparator();
    QAction* save = EventMenu_->addAction(QStringLiteral("저장"));
    save->setObjectName(QStringLiteral("MenuWT"));
    connect(save, &QAction::triggered, this, &frmOrtivue::saveSelected);
}

void frmOrtivue::updateLinkedButtons()
{
    const std::pair<Button, bool> linked[] = {
        {LoadTitle, bool(links_.showTitleLibrary)},   {SaveTitle, bool(links_.showTitleSave)},
        {OneScreenCapture, bool(links_.showCapture)}, {OneScreenScan, bool(links_.showCapture)},
        {SearchVisit, bool(links_.showVisitPicker)},  {Print, bool(links_.printPreview)},
        {MainScreen, bool(links_.showMain)},
    };
    for (const auto& [button, on] : linked)
        OrtivueCom(button)->setEnabled(on);
    changeFolder_->setEnabled(bool(links_.chooseTitleFolder));
}

void frmOrtivue::OrtivueCom_Click(int index)
{
    switch (index) {
    case LoadTitle:
        workstation_.program.Call_Mode = 0;
        if (links_.showTitleLibrary)
            links_.showTitleLibrary();
        break;
    case Slideshow:
        runSlideshow();
        break;
    case SaveTitle:
        if (links_.showTitleSave)
            links_.showTitleSave();
        break;
    case ShowNames:
        showNames();
        break;
    case Effects: {
        QPushButton* button = OrtivueCom(Effects);
        EventMenu_->popup(button->mapToGlobal(QPoint(button->width(), 0)));
        break;
    }
    case RemoveSelected:
        rules_->removeSelected();
        break;
    case OneScreenCapture:
        if (!links_.showCapture)
            break;
        hide();
        letEventsRun();
        workstation_.globals.Open_Mode = 0;
        links_.showCapture();
        letEventsRun();
        break;
    case OneScreenScan:
        if (!links_.showCapture)
            break;
        emptyBoard();
        workstation_.globals.Open_Mode = 1;
        links_.showCapture();
        hide();
        break;
    case LoadByChart:
        openSearchPanel(true);
        break;
    case SearchVisit:
        workstation_.program.Call_Mode = 0;
        if (links_.showVisitPicker)
            links_.showVisitPicker();
        break;
    case Print:
        runPrint();
        break;
    case MainScreen:
        if (!links_.showMain)
            break;
        emptyBoard();
        hide();
        links_.showMain();
        break;
    case Exit:
        close();
        break;
    default:
        break;
    }
}

void frmOrtivue::emptyBoard()
{
    rules_->emptyBoard();
    if (workstation_.globals.BookMark_Open && links_.closeBookmarks)
        links_.closeBookmarks();
}

void frmOrtivue::loadTitlePictures(const QStringList& names)
{
    rules_->emptyBoard();
    rules_->placeInEmptySlots(names);
}

void frmOrtivue::showNames()
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        const QString name = rules_->name(slot);
        if (name.trimmed().isEmpty())
            continue;
        nameLabel(slot)->setText(name);
        nameLabel(slot)->show();
    }
}

void frmOrtivue::SelectCom_Click(int row)
{
    handOverToViewer(rules_->rowPictures(row));
}

void frmOrtivue::handOverToViewer(const QList<Picture>& pictures)
{
    if (pictures.isEmpty())
        return;
    BookmarksAside aside(workstation_.globals, links_.showBookmarks);
    if (links_.showViewer)
        links_.showViewer(pictures);
    else
        frmPicShow::showLaidOut(workstation_, pictures, this);
}

void frmOrtivue::slotPressed(int slot, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        const QList<Picture> bookmarks = workstation_.globals.BookMark_Open && links_.selectedBookmarkPictures
                                             ? links_.selectedBookmarkPictures()
                                             : QList<Picture>();
        handOverToViewer(rules_->viewerPictures(bookmarks));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (panelOpen_) {
        placeActiveFile(slot);
        return;
    }
    dragFrom_ = slot;
    if (rules_->holdsPicture(slot))
        Capture_Lead(slot)->setCursor(Qt::DragMoveCursor);
}

void frmOrtivue::slotReleased(int slot, Qt::MouseButton button, QPointF position)
{
    if (button != Qt::LeftButton || dragFrom_ != slot)
        return;
    dragFrom_ = 0;
    PictureBox* source = Capture_Lead(slot);
    source->unsetCursor();
    const int target = slotAt(source->mapToGlobal(position.toPoint()));
    if (target != 0)
        rules_->drag(slot, target, workstation_.asker());
}

int frmOrtivue::slotAt(QPoint globalPosition) const
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        const PictureBox* box = Capture_Lead(slot);
        if (box->isVisible() && box->rect().contains(box->mapFromGlobal(globalPosition)))
            return slot;
    }
    return 0;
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
    SSPanel1_->show();
    SSPanel1_->raise();
    panelOpen_ = true;
    dragFrom_ = 0;
    if (doubleClickLoading)
        doubleClickLoading_ = true;
    if (!listFilled_)
        fillFileList();
    MaskEdBox1_->setFocus();
}

void frmOrtivue::closeSearchPanel()
{
    SSPanel1_->hide();
    panelOpen_ = false;
    doubleClickLoading_ = false;
}

void frmOrtivue::fillFileList()
{
    listFilled_ = true;
    Grid_Clear(vaSpread3_, 1, 1, 2, vaSpread3_->rowCount(), 1, 0, 1, 1);
    const QString folder = workstation_.globals.Title_Path;
    if (!files_.fill(folder)) {
        workstation_.asker().tell(QStringLiteral("그림 폴더 '%1'을 읽을 수 없습니다.\r\n'경로 변경'으로 폴더를 "
                                                 "다시 정하세요.")
                                      .arg(folder),
                                  QStringLiteral("주의!"), AskIcon::Warning);
    }
    const QSignalBlocker quiet(vaSpread3_);
    vaSpread3_->setRowCount(files_.count());
    for (int row = 0; row < files_.count(); ++row) {
        vaSpread3_->setItem(row, 0, new QTableWidgetItem(files_.at(row).name));
        vaSpread3_->setItem(row, 1, new QTableWidgetItem(files_.at(row).path));
    }
}

int frmOrtivue::activeRow() const
{
    const int row = vaSpread3_->currentRow();
    return row >= 0 && row < files_.count() ? row : -1;
}

void frmOrtivue::setActiveRow(int row)
{
    if (row < 0 || row >= files_.count())
        return;
    vaSpread3_->setCurrentCell(row, 0);
}

void frmOrtivue::showPreview(int row)
{
    Picture picture;
    if (row >= 0 && row < files_.count())
        loadPictureFile(rules_->titleFile(files_.at(row).name), picture);
    Capture_Lead(0)->setPicture(picture);
}

void frmOrtivue::searchTyped()
{
    const int row = files_.findPrefix(MaskEdBox1_->text());
    if (row >= 0)
        setActiveRow(row);
}

void frmOrtivue::placeActiveFile(int slot)
{
    const int row = activeRow();
    if (row < 0)
        return;
    const QString name = files_.at(row).name.trimmed();
    if (name.isEmpty())
        return;
    if (!rules_->holdsPicture(slot) || BoardSlots::mayOverwrite(workstation_.asker()))
        rules_->place({{slot, name}});
    setActiveRow(row + 1);
}

void frmOrtivue::loadChartRun()
{
    const int row = activeRow();
    QStringList names;
    for (int next : files_.chartRun(row))
        names << files_.at(next).name;
    rules_->placeInEmptySlots(names);
    closeSearchPanel();
}

void frmOrtivue::deleteActiveFile()
{
    const int row = activeRow();
    if (row < 0 || files_.at(row).name.trimmed().isEmpty())
        return;
    const QString path = files_.at(row).path;
    Question question;
    question.text = QStringLiteral("그림화일 '") + path + QStringLiteral("'을 삭제합니다");
    question.title = QStringLiteral("그림화일 삭제");
    question.icon = AskIcon::Question;
    question.buttons = AskButtons::YesNo;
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
    if (after.trimmed().toUpper() == before.trimmed().toUpper())
        return;
    fillFileList();
    QSaveFile file(workstation_.dataFile(QStringLiteral("TitlePath.ini")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write((after + QStringLiteral("\r\n")).toUtf8());
        file.commit();
    }
}

void frmOrtivue::applyEffect(BoardSlots::Effect effect)
{
    rules_->applyToSelected(effect);
}

void frmOrtivue::saveSelected()
{
    rules_->saveSelected(workstation_.asker());
}

std::optional<QList<int>> frmOrtivue::chooseSlots(const QString& title)
{
    Question question;
    question.text = QStringLiteral("선택된 그림만 --> '확인(Yes)'\r\n"
                                   "전체          --> '아니오(No)'\r\n"
                                   "실행취소      --> '취소(Cancel)'");
    question.title = title;
    question.icon = AskIcon::Question;
    question.buttons = AskButtons::YesNoCancel;
    switch (workstation_.asker().ask(question)) {
    case AskAnswer::Yes:
        return rules_->selectedSlots();
    case AskAnswer::No:
        return rules_->filledSlots();
    default:
        return std::nullopt;
    }
}

void frmOrtivue::runSlideshow()
{
    const std::optional<QList<int>> chosen = chooseSlots(QStringLiteral("타이틀 쇼 그림선택"));
    if (!chosen || chosen->isEmpty())
        return;
    workstation_.globals.PicShow_Count = qint16(chosen->size());
    BookmarksAside aside(workstation_.globals, links_.showBookmarks);
    frmPicShow viewer(workstation_, this);
    int position = 0;
    for (const Picture& picture : rules_->pictures(*chosen))
        viewer.TempLead().insertCopy(position++, picture);
    viewer.Pic_Show();
    viewer.exec();
}

void frmOrtivue::runPrint()
{
    if (!links_.printPreview)
        return;
    const std::optional<QList<int>> chosen = chooseSlots(QStringLiteral("프린트 그림선택"));
    SSPanel2_->show();
    SSPanel2_->raise();
    letEventsRun();
    if (chosen && !chosen->isEmpty())
        links_.printPreview(BoardPrintGrid::cells(workstation_.globals.Title_Path, rules_->names(*chosen)));
    SSPanel2_->hide();
}

void frmOrtivue::showEvent(QShowEvent* event)
{
    // Another window may have pushed one of these selections out while the board was hidden.
    rules_->showHighlights();
    QWidget::showEvent(event);
}

void frmOrtivue::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (links_.endProgram)
        links_.endProgram();
    else
        QCoreApplication::quit();
}

bool frmOrtivue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OrtivuePanel_ && event->type() == QEvent::MouseButtonPress) {
        OrtivuePanel_Click();
        return true;
    }
    if (watched == MaskEdBox1_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, MaskEdBox1_, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

} // namespace ortivue
