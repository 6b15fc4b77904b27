/*
 * Shows the title library as a tree, lists the pictures filed under a clicked small title with
 * icons and a preview, and edits the tree through a right-click menu. Mouse presses on the tree's
 * viewport are caught first to record the button, so a later click knows whether to open the menu.
 * nodeClicked fills the picture list. The menu actions call TitleLibrary and refill the tree. When
 * pictures change anywhere, refreshAfterChange lists the open small title again, skipping the
 * entries the user took off. loadAll hands the listed entries to the capture window or the board,
 * according to openedFromCapture_.
 */
#include "viewer/frmDentalTitle.h"

#include "platform/ask/Asker.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/picture/PreviewMaker.h"
#include "viewer/TitleListIcons.h"
#include "viewer/TitlePreview.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/RegisterChanges.h"
#include "workstation/Workstation.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ortivue {

namespace {

// Tooltip for the greyed menu entries when the right click did not land on a title.
const QString kChooseTitleFirst = QStringLiteral("타이틀을 마우스 오른쪽 버튼으로 눌러 선택하세요.");

// Puts a skinned header label above `body`, and only the body takes the frame's spare height.
QFrame* panel(QWidget* parent, const QString& dataDir, const QString& header, QWidget* body)
{
    auto* frame = new QFrame(parent);
    auto* layout = new QVBoxLayout(frame);
    auto* head = new QLabel(header, frame);
    Skin_Load(head, dataDir, QStringLiteral("켑쳐_Head"));
    layout->addWidget(head);
    layout->addWidget(body, 1);
    Skin_Load(frame, dataDir, QStringLiteral("켑쳐"));
    return frame;
}

} // namespace

// openedFromCapture_ is taken from Call_Mode while it still holds the caller's value;
// setOpenedFromCapture can replace it later.
frmDentalTitle::frmDentalTitle(Workstation& workstation, Links links, QWidget* parent)
    : QWidget(parent)
    , workstation_(workstation)
    , links_(std::move(links))
    , library_(workstation.db(), workstation.asker(), workstation.currentSetup().Path_ChartGrp())
    , openedFromCapture_(workstation.program.Call_Mode == 9)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("타이틀 불러오기"));
    SelectTree_ = new QTreeWidget(this);
    SelectTree_->setHeaderHidden(true);
    // Mouse presses reach the viewport, not the tree widget, so the filter goes there.
    SelectTree_->viewport()->installEventFilter(this);
    List1_ = new QListWidget(this);
    Capture_Lead_ = new PictureBox(this);
    previews_ = new PreviewMaker(this);
    tellWhenPreviewsUnavailable(workstation_, *previews_);
    // Built after previews_ because the icons keep a reference to it, and destroyed by hand in the
    // destructor.
    listIcons_ = new TitleListIcons(List1_, *previews_, workstation_.pictureMemoryLimit());
    loadAll_ = new QPushButton(QStringLiteral("모두 불러 오기"), this);
    cancel_ = new QPushButton(QStringLiteral("취  소"), this);
    loadSelected_ = new QPushButton(QStringLiteral("선택 된것 만 불러오기"), this);
    loadSelected_->hide();

    const QString dataDir = workstation_.dataDir();
    auto* lists = new QHBoxLayout;
    lists->addWidget(panel(this, dataDir, QStringLiteral("타이틀"), SelectTree_), 1);
    lists->addWidget(panel(this, dataDir, QStringLiteral("사진"), List1_), 1);
    lists->addWidget(panel(this, dataDir, QStringLiteral("타일틀내 사진 미리보기"), Capture_Lead_), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(loadSelected_);
    buttons->addWidget(loadAll_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(twipsToPixels(11000), twipsToPixels(6500));

    // pressedButton_ was set by eventFilter at the press, before this signal arrives on release.
    // Right releases are consumed there, so this path sees the other buttons.
    connect(SelectTree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { nodeClicked(item, pressedButton_); });
    connect(List1_, &QListWidget::itemClicked, this, &frmDentalTitle::previewEntry);
    // A double-click only takes the entry off the list. takenOff_ keeps refreshAfterChange from
    // bringing it back until another node is clicked.
    connect(List1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        takenOff_.insert(item->text());
        delete item;
    });
    connect(&workstation_.registerChanges(), &RegisterChanges::picturesChanged, this,
            &frmDentalTitle::refreshAfterChange);
    connect(loadAll_, &QPushButton::clicked, this, &frmDentalTitle::loadAll);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    buildMenu();
    // Every click on a small title reads the register: the window keeps it open meanwhile.
    library_.keepRegisterOpen();
    fillTree();
    centreOnScreen(this);
    makeTopmostWithoutActivation(this);
}

frmDentalTitle::~frmDentalTitle()
{
    // The icons' loads hand the pictures they decoded to the preview maker, which as a child
    // created before the list's panel goes first: the loads end here, before it does.
    delete listIcons_;
    listIcons_ = nullptr;
}

void frmDentalTitle::buildMenu()
{
    TitleMenu_ = new QMenu(QStringLiteral("타이틀저장"), this);
    MenuLargeIn_ = TitleMenu_->addAction(QStringLiteral("대분류 첨가"));
    MenuSmallin_ = TitleMenu_->addAction(QStringLiteral("소분류 첨가"));
    TitleMenu_->addSeparator();
    MenuLargeDel_ = TitleMenu_->addAction(QStringLiteral("대분류 삭제"));
    MenuSmallDel_ = TitleMenu_->addAction(QStringLiteral("소분류 삭제"));
    TitleMenu_->addSeparator();
    MenuSmallGo_ = TitleMenu_->addAction(QStringLiteral("소분류 대분류에 배속"));
    TitleMenu_->setToolTipsVisible(true);
    connect(MenuLargeIn_, &QAction::triggered, this, [this] { runMenu(library_.MenuLargeIn()); });
    connect(MenuSmallin_, &QAction::triggered, this, [this] { runMenu(library_.MenuSmallin()); });
    // The deletes refill the tree whatever happened, so a half-done delete shows as it is.
    connect(MenuLargeDel_, &QAction::triggered, this, [this] {
        // selectedTitle_ is set only by a right click on a node, so a delete acts on the node the
        // menu was opened for.
        if (!selectedTitle_.isEmpty()) {
            library_.MenuLargeDel(selectedTitle_);
            fillTree();
        }
    });
    connect(MenuSmallDel_, &QAction::triggered, this, [this] {
        if (!selectedTitle_.isEmpty()) {
            library_.MenuSmallDel(selectedTitle_);
            fillTree();
        }
    });
    connect(MenuSmallGo_, &QAction::triggered, this, &frmDentalTitle::attach);
}

void frmDentalTitle::runMenu(bool changed)
{
    if (changed)
        fillTree();
}

void frmDentalTitle::attach()
{
    // Without the link nothing happens; popUpMenu also keeps the entry greyed in that case.
    if (!links_.attachSmallTitle)
        return;
    // Sel_Name is how the attach window learns which small title to attach.
    workstation_.program.Sel_Name = selectedTitle_;
    // Read before closing: the window goes away with its close, and the one that comes back
    // must deliver where this one was asked to.
    auto attachSmallTitle = links_.attachSmallTitle;
    const bool fromCapture = openedFromCapture_;
    close();
    attachSmallTitle(fromCapture);
}

void frmDentalTitle::fillTree()
{
    // The tree is cleared before reading, so a failed read leaves it empty and the error is told.
    SelectTree_->clear();
    QList<TitleNode> nodes;
    DbError error;
    if (!library_.readTree(nodes, error)) {
        workstation_.asker().tell(dbErrorMessage(error));
        return;
    }
    // Parents must come before their children: with node "A" (key 1) and then "^x" (parentKey 1),
    // x goes under A. A parentKey not seen yet makes the node top-level.
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const TitleNode& node : nodes) {
        QTreeWidgetItem* parent = byKey.value(node.parentKey);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(SelectTree_);
        item->setText(0, node.text);
        byKey.insert(node.key, item);
    }
}

void frmDentalTitle::nodeClicked(QTreeWidgetItem* item, Qt::MouseButton button)
{
    List1_->clear();
    // A new node starts with no removed entries.
    takenOff_.clear();
    if (!item)
        return;
    const QString text = item->text(0);
    // A '^' marks a small title, and the name is everything after the first '^': "^ab" gives "ab",
    // and "^a^b" gives "a^b".
    const bool smallTitle = text.contains(u'^');
    const QString name = smallTitle ? text.section(u'^', 1) : text;
    if (smallTitle) {
        QStringList entries;
        DbError error;
        if (library_.listPictures(name, entries, error)) {
            listIcons_->listing(workstation_.globals.Title_Path, entries);
            List1_->addItems(entries);
        } else {
            workstation_.asker().tell(dbErrorMessage(error));
        }
    }
    // Called on every click, even when the list stayed empty, so the icons follow the list that is
    // now shown.
    listIcons_->listFilled(workstation_.globals.Title_Path);
    // Only the right button changes the menu's target. A left click lists the pictures but keeps
    // selectedTitle_.
    if (button == Qt::RightButton) {
        selectedTitle_ = name;
        popUpMenu(true, smallTitle);
    }
}

void frmDentalTitle::openSmallTitle(const QString& name)
{
    // Small titles appear as "^name", and MatchRecursive searches below the large titles too.
    const auto found =
        SelectTree_->findItems(QStringLiteral("^") + name.trimmed(), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    SelectTree_->expandAll();
    SelectTree_->setCurrentItem(found.first());
    // Passed as a left click so that no menu opens.
    nodeClicked(found.first(), Qt::LeftButton);
    if (List1_->count() > 0) {
        List1_->setCurrentRow(0);
        previewEntry(List1_->item(0));
    }
}

void frmDentalTitle::popUpMenu(bool onNode, bool smallTitle)
{
    MenuLargeIn_->setEnabled(true);
    MenuSmallin_->setEnabled(true);
    MenuLargeDel_->setEnabled(onNode && !smallTitle);
    MenuSmallDel_->setEnabled(onNode && smallTitle);
    MenuSmallGo_->setEnabled(onNode && smallTitle && bool(links_.attachSmallTitle));
    // A greyed entry says what it waits for.
    const QString needed = !onNode      ? kChooseTitleFirst
                           : smallTitle ? QStringLiteral("대분류를 눌러야 쓸 수 있습니다.")
                                        : QStringLiteral("소분류를 눌러야 쓸 수 있습니다.");
    // An enabled entry gets an empty tooltip, so an explanation from an earlier popup does not
    // stay.
    for (QAction* item : {MenuLargeDel_, MenuSmallDel_, MenuSmallGo_})
        item->setToolTip(item->isEnabled() ? QString() : needed);
    TitleMenu_->popup(QCursor::pos());
}

bool frmDentalTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SelectTree_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressedButton_ = mouse->button();
            // With an empty tree the menu opens at the press. The reset keeps the release from
            // opening it a second time.
            if (pressedButton_ == Qt::RightButton && SelectTree_->topLevelItemCount() == 0) {
                popUpMenu(false, false);
                pressedButton_ = Qt::NoButton;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A view tells only left clicks; the right one opens the menu on its node.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && pressedButton_ == Qt::RightButton) {
                if (QTreeWidgetItem* item = SelectTree_->itemAt(mouse->position().toPoint())) {
                    nodeClicked(item, Qt::RightButton);
                } else {
                    // Beside the titles: the menu offers what needs no title and says
                    // what the greyed entries wait for.
                    popUpMenu(false, false);
                    pressedButton_ = Qt::NoButton;
                }
                // Consuming the right release keeps the view from acting on it as a click.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDentalTitle::changeEvent(QEvent* event)
{
    // When the window becomes active again, a press whose release went elsewhere, such as into the
    // popup, is not later taken for a right click.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        pressedButton_ = Qt::NoButton;
    QWidget::changeEvent(event);
}

void frmDentalTitle::refreshAfterChange()
{
    // Only an open small title has a list to refresh.
    QTreeWidgetItem* node = SelectTree_->currentItem();
    if (!node || !node->text(0).contains(u'^'))
        return;
    QStringList entries;
    DbError error;
    // A register out of reach now was told about when the list was made; a notice says nothing.
    if (!library_.listPictures(node->text(0).section(u'^', 1), entries, error))
        return;
    // The entry in view is remembered by its text and picked and previewed again. If it is gone,
    // nothing is selected and the preview stays as it was.
    const QString current = List1_->currentItem() ? List1_->currentItem()->text() : QString();
    List1_->clear();
    for (const QString& entry : std::as_const(entries)) {
        if (takenOff_.contains(entry))
            continue;
        auto* item = new QListWidgetItem(entry, List1_);
        if (entry == current) {
            List1_->setCurrentItem(item);
            previewEntry(item);
        }
    }
    listIcons_->listFilled(workstation_.globals.Title_Path);
}

void frmDentalTitle::previewEntry(QListWidgetItem* item)
{
    // `item` must not be null. Callers pass items from list signals, or item 0 after checking the
    // count.
    previewTitleFile(Capture_Lead_, workstation_.globals.Title_Path, item->text(), *previews_);
}

void frmDentalTitle::loadAll()
{
    QStringList entries;
    // Collects the entries in list order, which leaves out the ones taken off with a double-click.
    for (int row = 0; row < List1_->count(); ++row)
        entries << List1_->item(row)->text();
    if (!entries.isEmpty()) {
        // The window is hidden while the receiver loads, then closed. An empty list or an unset
        // link closes it without loading anything.
        hide();
        const auto& load = openedFromCapture_ ? links_.loadIntoCapture : links_.loadOntoBoard;
        if (load)
            load(entries);
    }
    close();
}

} // namespace ortivue
