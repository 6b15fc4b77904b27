#include "capture/frmBookMark.h"

#include "capture/BookmarkCopies.h"
#include "capture/BookmarkSearch.h"
#include "platform/ask/Asker.h"
#include "sharedslots/FiledPictureRecords.h"
#include "sharedslots/SharedSelection.h"
#include "teeth/HolderTeeth.h"
#include "viewer/PictureMeasureTool.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/RegisterChanges.h"
#include "workstation/Workstation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>

#include <optional>

namespace ortivue {

namespace {

constexpr int kPictureWidth = 1245;
constexpr int kPictureHeight = 945;

QRect pictureTwips(int picture)
{
    return {picture % 2 == 0 ? 60 : 1290, 480 + 930 * (picture / 2), kPictureWidth, kPictureHeight};
}

qreal screenRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QSize pictureViewSize()
{
    return twipsRect(0, 0, kPictureWidth, kPictureHeight).size() * screenRatio();
}

// The device size a bookmark picture's paint scales a whole picture to.
QSize fittedViewSize(QSize picture)
{
    return PictureBox::wholeViewDeviceSize(picture, twipsRect(0, 0, kPictureWidth, kPictureHeight).size(),
                                           FitMode::Stretch, screenRatio());
}

} // namespace

frmBookMark::frmBookMark(Workstation& workstation, BookmarkCopies& copies, Links links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , workstation_(workstation)
    , copies_(copies)
    , links_(std::move(links))
    , cache_(pictureViewSize(), workstation.pictureMemoryLimit(), fittedViewSize)
{
    setWindowTitle(QStringLiteral("북마크 그림"));
    setFixedSize(twipsRect(0, 0, 2565, 5190).size());
    buildControls();
    makeTopmostWithoutActivation(this);
    Skin_Load(this, workstation_.dataDir(), QStringLiteral("켑쳐"));
    workstation_.globals.BookMark_Open = kTrue;
    updateButtons();
    tellWhenPreviewsUnavailable(workstation_, cache_.previews());
    connect(&workstation_.registerChanges(), &RegisterChanges::picturesChanged, this, &frmBookMark::refreshAfterChange);
}

frmBookMark::~frmBookMark()
{
    unload();
}

void frmBookMark::unload()
{
    if (!open_)
        return;
    for (int k = 0; k < kPictures; ++k)
        deselect(k);
    workstation_.globals.BookMark_Open = kFalse;
    open_ = false;
}

void frmBookMark::buildControls()
{
    const QStringList captions{QStringLiteral("이전"), QStringLiteral("다음"), QStringLiteral("삭제"),
                               QStringLiteral("닫기")};
    for (int i = 0; i < int(buttons_.size()); ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setGeometry(twipsRect(30 + 630 * i, 30, 615, 405));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { BookmarkCom_Click(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    for (int k = 0; k < kPictures; ++k) {
        auto* box = new PictureBox(this);
        box->setGeometry(twipsRect(pictureTwips(k)));
        box->setScaleUnit(PictureBox::ScaleUnit::Pixels);
        connect(box, &PictureBox::mouseDown, this, [this, k](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF) {
            BookMarkPic_MouseDown(k, button);
        });
        pictures_[static_cast<size_t>(k)] = box;
    }
}

void frmBookMark::updateButtons()
{
    buttons_[Previous]->setEnabled(list_.canGoPrevious());
    buttons_[Next]->setEnabled(list_.canGoNext());
}

void frmBookMark::BookMark_Search()
{
    emptyPage();
    // An edited visit is filed again under the same names: a new search reads the files anew.
    cache_.clear();
    const DbSharedReads reads = sharedRegisterReads(workstation_);
    BookmarkList found;
    ortivue::BookMark_Search(workstation_, found);
    list_ = found;
    searchedChartNo_ = workstation_.program.Sel_ChtNo.trimmed();
    searchedYmd_ = workstation_.program.Sel_Ymd;
    loadPage();
}

void frmBookMark::refreshAfterChange(const QString& changed)
{
    if (searchedChartNo_.isEmpty() || !RegisterChanges::concerns(changed, searchedChartNo_))
        return;
    // The search reads the patient and visit from the program's records, which the user may
    // have moved on since; it runs for the ones searched, and the records stay as they are.
    ProgramState& program = workstation_.program;
    const QString chartNo = std::exchange(program.Sel_ChtNo, searchedChartNo_);
    const QString ymd = std::exchange(program.Sel_Ymd, searchedYmd_);
    const DbSharedReads reads = sharedRegisterReads(workstation_);
    BookmarkList found;
    ortivue::BookMark_Search(workstation_, found);
    program.Sel_ChtNo = chartNo;
    program.Sel_Ymd = ymd;

    const int page = list_.CurRow();
    const QStringList shown = list_.pageFiles();
    list_ = found;
    while (list_.CurRow() < page && list_.next()) {
    }
    if (list_.pageFiles() != shown)
        emptyPage();
    // A file replaced under the same name is read again.
    cache_.clear();
    loadPage();
}

void frmBookMark::addPictures(const QList<Picture>& pictures)
{
    if (pictures.isEmpty())
        return;
    // Copies added by hand are no search's result: a search again would drop them.
    searchedChartNo_.clear();
    QStringList shown;
    QList<int> places;
    int place = 0;
    const QStringList written = copies_.write(pictures);
    // A full or unwritable temporary folder must not drop pictures without a word.
    if (written.size() < pictures.size())
        workstation_.asker().tell(
            QStringLiteral("북마크에 추가하지 못한 그림이 %1장 있습니다.\n임시 폴더에 쓸 수 없습니다.\n%2")
                .arg(pictures.size() - written.size())
                .arg(copies_.folder()),
            QStringLiteral("북마크에 추가하기"), AskIcon::Warning);
    for (const QString& path : written) {
        list_.append(path);
        while (place < kPictures && BookMarkPic(place)->holdsPicture())
            ++place;
        if (place < kPictures) {
            shown << path;
            places << place++;
        }
    }
    showPictures(shown, places);
    updateButtons();
}

void frmBookMark::replaceWithFiles(const QStringList& files)
{
    searchedChartNo_.clear();
    emptyPage();
    cache_.clear();
    list_.clear();
    for (const QString& path : files)
        list_.append(path);
    loadPage();
}

void frmBookMark::appendFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    // They are no search's result: searching again would drop them.
    searchedChartNo_.clear();
    for (const QString& path : files)
        list_.append(path);
    loadPage();
}

void frmBookMark::emptyPage()
{
    for (int k = 0; k < kPictures; ++k) {
        deselect(k);
        BookMarkPic(k)->clearPicture();
    }
}

// The page's files go into pictures 0, 1, 2... in order; a file that does not load leaves
// its picture empty and the next file takes the next picture.
void frmBookMark::loadPage()
{
    const QStringList files = list_.pageFiles();
    QList<int> places;
    for (int k = 0; k < kPictures; ++k)
        places << k;
    // Pictures the page has no file for are emptied.
    showPictures(files, places);
    updateButtons();
}

void frmBookMark::showPictures(const QStringList& files, const QList<int>& places)
{
    // One connection for every question the page asks the register (the search's too, where
    // the search shares it).
    const DbSharedReads reads = sharedRegisterReads(workstation_);
    std::optional<FiledPictureRecords> records;
    QList<PictureBox*> holders;
    cache_.pictures(
        files, [&] { records.emplace(workstation_, files); },
        [&](int i, const Picture& loaded, bool nextAtHand) {
            if (i >= places.size())
                return;
            Picture picture = loaded;
            records->giveTo(files[i], picture);
            PictureBox* holder = BookMarkPic(places[i]);
            holder->setPicture(picture);
            holders << holder;
            // Shown as they arrive, while the later ones are still read: a repaint paints
            // every picture waiting for its paint.
            if (!nextAtHand)
                holder->repaint();
        });
    for (qsizetype i = files.size(); i < places.size(); ++i) {
        BookMarkPic(places[i])->setPicture(Picture());
        holders << BookMarkPic(places[i]);
    }
    records->tellDamaged();
    showHoldersTeeth(workstation_, holders);
}

void frmBookMark::BookmarkCom_Click(int index)
{
    switch (index) {
    case Previous:
        if (!list_.canGoPrevious())
            return;
        emptyPage();
        list_.previous();
        loadPage();
        break;
    case Next:
        if (!list_.canGoNext())
            return;
        emptyPage();
        list_.next();
        loadPage();
        break;
    case Remove:
        // The list keeps the entries: they come back with their page.
        for (int k = 0; k < kPictures; ++k) {
            if (!workstation_.globals.BookMark_Sel[static_cast<size_t>(k)])
                continue;
            deselect(k);
            BookMarkPic(k)->clearPicture();
        }
        break;
    case Close:
        close();
        break;
    default:
        break;
    }
}

void frmBookMark::BookMarkPic_MouseDown(int picture, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        handOverToViewer();
        return;
    }
    if (button != Qt::LeftButton || !BookMarkPic(picture)->holdsPicture())
        return;
    if (workstation_.globals.CaptureWin_On && links_.showInLargeView)
        links_.showInLargeView(BookMarkPic(picture)->picture());
    toggleSelection(picture);
}

void frmBookMark::toggleSelection(int picture)
{
    const qint16 code = SelectionQueue::bookmarkCode(picture);
    SelectionQueue queue(workstation_.globals.Sel_Order);
    qint16& flag = workstation_.globals.BookMark_Sel[static_cast<size_t>(picture)];
    if (flag) {
        flag = kFalse;
        BookMarkPic(picture)->setSelected(false);
        queue.remove(code);
        return;
    }
    flag = kTrue;
    BookMarkPic(picture)->setSelected(true);
    SelectionHighlights highlights;
    highlights.board = links_.boardDeselected;
    highlights.capture = links_.captureDeselected;
    highlights.bookmark = [this](int pushedOut) { removeHighlight(pushedOut); };
    queue.select(code, sharedDeselectors(workstation_, std::move(highlights)));
}

void frmBookMark::deselect(int picture)
{
    if (workstation_.globals.BookMark_Sel[static_cast<size_t>(picture)])
        toggleSelection(picture);
    BookMarkPic(picture)->setSelected(false);
}

void frmBookMark::removeHighlight(int picture)
{
    if (picture >= 0 && picture < kPictures)
        BookMarkPic(picture)->setSelected(false);
}

QList<Picture> frmBookMark::selectedPictures() const
{
    QList<Picture> selected;
    for (int k = 0; k < kPictures; ++k)
        if (workstation_.globals.BookMark_Sel[static_cast<size_t>(k)] && BookMarkPic(k)->holdsPicture())
            selected << BookMarkPic(k)->picture();
    return selected;
}

// The newest board or capture-window selection in the shared queue decides whose selected
// pictures go first; the bookmark pictures follow, eight in all.
void frmBookMark::handOverToViewer()
{
    const QList<Picture> bookmarks = selectedPictures();
    QList<Picture> pictures;
    switch (SelectionQueue(workstation_.globals.Sel_Order).newestBoardOrCapture()) {
    case SelectionQueue::Window::Board:
        if (links_.boardViewerPictures)
            pictures = links_.boardViewerPictures(bookmarks);
        break;
    case SelectionQueue::Window::Capture:
        if (links_.captureViewerPictures)
            pictures = links_.captureViewerPictures(bookmarks);
        break;
    case SelectionQueue::Window::None:
        break;
    }
    if (pictures.isEmpty())
        pictures = bookmarks.mid(0, 8);
    if (pictures.isEmpty())
        return;
    workstation_.globals.PicShow_Count = qint16(pictures.size());
    hide();
    if (links_.showViewer) {
        links_.showViewer(pictures);
    } else {
        frmPicShow::showLaidOut(workstation_, pictures, this);
    }
    // What was measured in the viewer shows on the bookmarks too.
    QList<PictureBox*> holders;
    for (int k = 0; k < kPictures; ++k)
        holders << BookMarkPic(k);
    refreshMeasureMarks(workstation_, holders);
    show();
}

void frmBookMark::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

} // namespace ortivue
