/*
 * Files the board's picture names under a small title through a TitleLibrary built on the
 * workstation's database, asker and chart group path. The constructor lays out the typed title
 * (Text1_), the saved titles (List2_), the picture names (List1_) and a preview box, then fills
 * List2_ through fillTitles. A click on a saved title copies it into Text1_, which both saveTitle
 * and deleteTitle read. A click on a picture name previews that file from Title_Path, and a
 * double-click drops the name from what will be saved. Save and delete refill List2_, and a save
 * with pictures closes the window.
 */
#include "viewer/frmDentalTitleIns.h"

#include "platform/ask/Asker.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/picture/PreviewMaker.h"
#include "viewer/TitlePreview.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ortivue {

frmDentalTitleIns::frmDentalTitleIns(Workstation& workstation, const QStringList& boardPictures, QWidget* parent)
    : QWidget(parent)
    , workstation_(workstation)
    , library_(workstation.db(), workstation.asker(), workstation.currentSetup().Path_ChartGrp())
{
    // Closing destroys the window, both from cancel and after a save that filed pictures, so a
    // caller must not keep the pointer past close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("타이틀 저장"));
    List1_ = new QListWidget(this);
    List2_ = new QListWidget(this);
    Text1_ = new QLineEdit(this);
    // The filter lets eventFilter select the whole title on focus, so typing replaces a title
    // picked from List2_.
    Text1_->installEventFilter(this);
    Capture_Lead_ = new PictureBox(this);
    previews_ = new PreviewMaker(this);
    tellWhenPreviewsUnavailable(workstation_, *previews_);
    save_ = new QPushButton(QStringLiteral("저    장"), this);
    delete_ = new QPushButton(QStringLiteral("삭  제"), this);
    cancel_ = new QPushButton(QStringLiteral("취  소"), this);

    const QString dataDir = workstation_.dataDir();
    // The lambda holds dataDir by reference; that is sound only because it is called inside this
    // constructor.
    auto header = [this, &dataDir](const QString& text) {
        auto* label = new QLabel(text, this);
        Skin_Load(label, dataDir, QStringLiteral("켑쳐_Head"));
        return label;
    };
    auto* titles = new QVBoxLayout;
    titles->addWidget(header(QStringLiteral("저장할 타이틀 제목")));
    titles->addWidget(Text1_);
    titles->addWidget(header(QStringLiteral("저장된 타이틀 제목 리스트")));
    titles->addWidget(List2_, 1);
    auto* preview = new QVBoxLayout;
    preview->addWidget(header(QStringLiteral("타일틀내 사진 미리보기")));
    preview->addWidget(Capture_Lead_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(titles, 1);
    lists->addWidget(List1_, 1);
    // The stretch factors 1, 1 and 2 give the preview half the row's width.
    lists->addLayout(preview, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(delete_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    Skin_Load(this, dataDir, QStringLiteral("켑쳐"));
    // The size is given in twips and converted to pixels for the current screen.
    resize(twipsToPixels(11000), twipsToPixels(6500));

    for (const QString& name : boardPictures)
        List1_->addItem(name.trimmed());
    // fillTitles clears the list first, so calling it again never duplicates titles.
    fillTitles();

    connect(List2_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Text1_->setText(item->text()); });
    connect(List1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        previewTitleFile(Capture_Lead_, workstation_.globals.Title_Path, item->text(), *previews_);
    });
    // Deleting the item removes its row, so saveTitle no longer files that picture; the preview it
    // may show is left as it is.
    connect(List1_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) { delete item; });
    connect(save_, &QPushButton::clicked, this, &frmDentalTitleIns::saveTitle);
    connect(delete_, &QPushButton::clicked, this, &frmDentalTitleIns::deleteTitle);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    centreOnScreen(this);
    makeTopmostWithoutActivation(this);
}

void frmDentalTitleIns::fillTitles()
{
    List2_->clear();
    QStringList names;
    DbError error;
    // On failure the list stays empty and the database error is shown to the user.
    if (library_.smallTitleNames(names, error))
        List2_->addItems(names);
    else
        workstation_.asker().tell(dbErrorMessage(error));
}

void frmDentalTitleIns::saveTitle()
{
    const QString name = Text1_->text().trimmed();
    // An empty or blank title does nothing and shows no message.
    if (name.isEmpty())
        return;
    QStringList entries;
    // Entries are taken in List1_'s present order: slot order, less any names removed by a
    // double-click.
    for (int row = 0; row < List1_->count(); ++row)
        entries << List1_->item(row)->text();
    // A failed write has told the user already; it is never reported as saved.
    if (!library_.fileUnderSmallTitle(name, entries))
        return;
    // With no pictures left the window stays open, so List2_ is refilled to show the library's new
    // state; with pictures the window closes after the message instead.
    if (entries.isEmpty())
        fillTitles();
    workstation_.asker().tell(QStringLiteral("저장 완료"));
    if (!entries.isEmpty())
        close();
}

void frmDentalTitleIns::deleteTitle()
{
    const QString name = Text1_->text().trimmed();
    if (name.isEmpty())
        return;
    // The result is not checked; the list is refilled either way and so shows what the library now
    // holds.
    library_.deleteSmallTitle(name);
    fillTitles();
}

bool frmDentalTitleIns::eventFilter(QObject* watched, QEvent* event)
{
    // Selected after the focus change, which would otherwise place the cursor.
    if (watched == Text1_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1_, &QLineEdit::selectAll);
    // The event is passed on, so the line edit still gets its focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace ortivue
