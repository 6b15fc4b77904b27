/*
 * Lets the user pick a folder through a drive list, a folder tree and a file list whose clicked
 * file is previewed; the folder in the read-only path box is the one that confirm acts on.
 * showFolder is the one place that moves the tree, the path box and the file list together, and
 * the drive list, tree clicks and the starting Title_Path all go through it. Confirming either
 * stores that folder as globals.Title_Path or, when opened with capture slots in Call_Mode 9, asks
 * where the selected files go and loads them there.
 */
#include "viewer/frmTitlePath.h"

#include "sharedslots/OrderedSlotLoad.h"
#include "platform/ask/Asker.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "viewer/TitleFolderDrives.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ortivue {

frmTitlePath::frmTitlePath(Workstation& workstation, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
{
    setWindowTitle(QStringLiteral("타이틀 경로 변경"));
    const QString dataDir = workstation_.dataDir();
    // Every section caption is a label skinned the same way from the data folder.
    auto header = [this, &dataDir](const QString& text) {
        auto* label = new QLabel(text, this);
        Skin_Load(label, dataDir, QStringLiteral("켑쳐_Head"));
        return label;
    };
    Drive1_ = new QComboBox(this);
    Drive1_->addItems(mountedTitleFolderDrives());
    folders_ = new QFileSystemModel(this);
    // Only folders, without the dot entries, so the tree offers nothing but places to go.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QStringLiteral("/"));
    Dir1_ = new QTreeView(this);
    Dir1_->setModel(folders_);
    Dir1_->setHeaderHidden(true);
    // Every column after the first, the name, is hidden, so the tree shows names only.
    for (int column = 1; column < folders_->columnCount(); ++column)
        Dir1_->hideColumn(column);
    File1_ = new QListWidget(this);
    // Several files can be selected at once; selectedFiles hands every selected one to the capture
    // load.
    File1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Text1_ = new QLineEdit(this);
    // Read-only: only showFolder writes the path, and confirm and selectedFiles read it back as
    // the chosen folder.
    Text1_->setReadOnly(true);
    Capture_Lead_ = new PictureBox(this);
    previews_ = new PreviewMaker(this);
    tellWhenPreviewsUnavailable(workstation_, *previews_);
    ok_ = new QPushButton(QStringLiteral("확 인"), this);
    cancel_ = new QPushButton(QStringLiteral("취  소"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(header(QStringLiteral(" 드라이브 선택")));
    left->addWidget(Drive1_);
    left->addWidget(header(QStringLiteral(" 디렉토리 선택")));
    left->addWidget(Dir1_, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(header(QStringLiteral(" 화일 리스트")));
    middle->addWidget(File1_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle, 1);
    lists->addWidget(Capture_Lead_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Text1_, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    Skin_Load(this, dataDir, QStringLiteral("켑쳐"));
    resize(twipsToPixels(10500), twipsToPixels(6000));

    const QString start = workstation_.globals.Title_Path;
    Drive1_->setCurrentText(driveOfPath(mountedTitleFolderDrives(), start));
    showFolder(start);
    // Written after showFolder, so the box holds the stored path as written even when that folder
    // is gone and showFolder changed nothing; confirming then keeps Title_Path as it was, trimmed.
    Text1_->setText(start);

    connect(Dir1_, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { showFolder(folders_->filePath(index)); });
    connect(Drive1_, &QComboBox::activated, this, [this] { chooseDrive(Drive1_->currentText()); });
    connect(File1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The preview is loaded at the box's size in device pixels, within the workstation's
        // picture memory limit; a load that reports an error leaves the previous preview in place.
        const LoadedPicture loaded = loadForHolder(QDir(Text1_->text()).filePath(item->text()),
                                                   Capture_Lead_->size() * Capture_Lead_->devicePixelRatioF(),
                                                   workstation_.pictureMemoryLimit(), previews_);
        if (loaded.error == 0)
            Capture_Lead_->setPicture(loaded.picture);
    });
    connect(ok_, &QPushButton::clicked, this, &frmTitlePath::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    centreOnScreen(this);
}

frmTitlePath::frmTitlePath(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent)
    : frmTitlePath(workstation, parent)
{
    // Only this constructor sets the capture slots, so a dialog built by the other one always
    // saves the folder on confirm, whatever Call_Mode is.
    captureSlots_ = &captureSlots;
    if (workstation_.program.Call_Mode == 9)
        setWindowTitle(QStringLiteral("CD 또는 다른 경로에서 불러오기"));
}

void frmTitlePath::showFolder(const QString& path)
{
    const QDir folder(path);
    // Blank or missing paths return before anything changes, so the tree, path box and list keep
    // showing the last good folder.
    if (path.trimmed().isEmpty() || !folder.exists())
        return;
    const QModelIndex index = folders_->index(folder.absolutePath());
    Dir1_->setCurrentIndex(index);
    Dir1_->scrollTo(index);
    Text1_->setText(QDir::toNativeSeparators(folder.absolutePath()));
    File1_->clear();
    // Files only, sorted by name; the list is refilled on every folder change, which also drops
    // the previous selection.
    File1_->addItems(folder.entryList(QDir::Files, QDir::Name));
}

void frmTitlePath::chooseDrive(const QString& drive)
{
    // An unreadable drive falls back to the home folder, the one that is always there.
    if (!QDir(drive).isReadable()) {
        Drive1_->setCurrentText(QDir::homePath());
        showFolder(QDir::homePath());
        return;
    }
    showFolder(drive);
}

void frmTitlePath::confirm()
{
    // Hidden and given a round of events first, so the dialog is off screen before the question
    // box or the load that follows.
    hide();
    QCoreApplication::processEvents();
    // Call_Mode 9 without capture slots falls through to saving the folder, as the title-folder
    // dialog does.
    if (workstation_.program.Call_Mode == 9 && captureSlots_)
        loadFromCapture();
    else
        workstation_.globals.Title_Path = Text1_->text().trimmed();
    // Accepted in every branch, also when the capture load returned early with nothing selected.
    accept();
}

QStringList frmTitlePath::selectedFiles() const
{
    const QDir folder(Text1_->text());
    // Files come in list order, each joined to the folder in the path box.
    QStringList files;
    for (int row = 0; row < File1_->count(); ++row)
        if (File1_->item(row)->isSelected())
            files.append(folder.filePath(File1_->item(row)->text()));
    return files;
}

void frmTitlePath::loadFromCapture()
{
    // With nothing selected every answer would only empty slots (Escape empties 1 to 8).
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    const QString toReference = QStringLiteral("참고그림으로 -->> '아니오(No)'");
    const QString toSaving = QStringLiteral("저장화면으로 -->> '취소(Cancel)'");
    Question question;
    question.title = QStringLiteral("북마크 또는 참고그림");
    question.icon = AskIcon::Question;
    // Without the bookmark window its answer is not offered at all.
    if (loadIntoBookmarks) {
        question.buttons = AskButtons::YesNoCancel;
        question.text =
            QStringLiteral("북마크로     -->> '확인(Yes)'\n\n") + toReference + QStringLiteral("\n\n") + toSaving;
    } else {
        question.buttons = AskButtons::NoCancel;
        question.text = toReference + QStringLiteral("\n\n") + toSaving;
    }
    // Yes is only offered while loadIntoBookmarks is set, and it is checked again here before it
    // is called.
    switch (workstation_.asker().ask(question)) {
    case AskAnswer::Yes:
        if (loadIntoBookmarks)
            loadIntoBookmarks(files);
        break;
    case AskAnswer::No:
        loadFilesAsReference(workstation_, *captureSlots_, files);
        break;
    default: // Cancel, also a box closed with Escape
        loadFilesForSaving(workstation_, *captureSlots_, files);
        break;
    }
}

} // namespace ortivue
