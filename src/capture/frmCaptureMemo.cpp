/*
 * The opinion dialog for the current capture slot shows the slot's memo and small title for
 * editing. Beneath them is a sample area, where a text kept for each small title can be viewed and
 * saved, and new large and small titles registered. Samples and titles go through OpinionSamples,
 * built on the workstation's shared capture record or, when there is none, on a record the dialog
 * owns; after each save the affected title lists are read again. "종 료" writes the memo and title
 * back to the slot and accepts; Esc pressed in any control rejects without writing.
 */
#include "capture/frmCaptureMemo.h"

#include "capture/MemoText.h"
#include "capture/OpinionSamples.h"
#include "records/CaptureModule.h"
#include "workstation/Class_Capture.h"
#include "widgets/CommandButton.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace ortivue {

namespace {

constexpr int kBelowToolbar = 1115; // twips under the capture window's top

QComboBox* titleBox(QWidget* parent, const QString& name, QRect place)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text is never added to the list; new titles reach it only through the save buttons and
    // a refill.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(place);
    // Drop-down rows as tall as list rows, not the style's tight menu rows.
    box->setItemDelegate(new QStyledItemDelegate(box));
    return box;
}

// Refills a combo box's list and keeps the text the user typed or chose.
void refill(QComboBox* box, const QStringList& entries)
{
    // clear() drops the edit text, so it is saved and put back: a title typed but not yet saved
    // still shows after the list is read again.
    const QString text = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace

frmCaptureMemo::frmCaptureMemo(Workstation& workstation, QWidget* captureWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , workstation_(workstation)
{
    setWindowTitle(QStringLiteral("화상별 소견서 등록"));
    setModal(true);
    setFixedSize(twipsRect(0, 0, 9615, 6795).size());
    // Placed just under the capture window's toolbar; without a capture window the dialog keeps
    // its default place.
    if (captureWindow)
        move(captureWindow->x(), captureWindow->y() + twipsToPixels(kBelowToolbar));
    buildControls();
    Skin_Load(this, workstation_.dataDir(), QStringLiteral("켑쳐"));

    Class_Capture* record = workstation_.globals.CaptureRec.get();
    // With no shared capture record the dialog makes its own, and keeps it as long as samples_
    // works on it.
    if (!record) {
        ownRecord_ = std::make_unique<Class_Capture>(workstation_.db(), workstation_.asker());
        record = ownRecord_.get();
    }
    samples_ = std::make_unique<OpinionSamples>(*record, registerLocation());
    fillSmallTitles();
    fillLargeTitles();

    const CaptureState& state = workstation_.capture;
    const int slot = state.Cur_Slot;
    // Cur_Slot indexes the slot's memo and title; memoForTextBox here and memoForRegister in
    // storeAndClose convert between the stored memo and the text box.
    Text1->setPlainText(memoForTextBox(state.Pic_Mm[slot]));
    Combo2->setEditText(state.Pic_Title[slot]);
    addTeethRow();
}

frmCaptureMemo::~frmCaptureMemo() = default;

void frmCaptureMemo::buildControls()
{
    auto label = [this](const QString& text, QRect place) {
        auto* caption = new QLabel(text, this);
        caption->setGeometry(place);
        caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        return caption;
    };
    auto textBox = [this](const QString& name, QRect place) {
        auto* box = new QPlainTextEdit(this);
        box->setObjectName(name);
        box->setGeometry(place);
        // The scroll bar is always shown.
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return box;
    };

    QLabel* heading = label(QStringLiteral("화상관련 소견 내용"), twipsRect(60, 60, 5055, 435));
    heading->setObjectName(QStringLiteral("memoHeading"));
    heading->setFrameShape(QFrame::Panel);
    heading->setAlignment(Qt::AlignCenter);
    Text1 = textBox(QStringLiteral("Text1"), twipsRect(60, 480, 9495, 2895));
    label(QStringLiteral("분    류"), twipsRect(5190, 60, 1380, 345));
    Combo2 = titleBox(this, QStringLiteral("Combo2"), twipsRect(6630, 90, 2925, 315));
    label(QStringLiteral("견    본"), twipsRect(60, 3510, 1380, 345));
    label(QStringLiteral("대 분 류"), twipsRect(1800, 3510, 1380, 345));
    Combo1 = titleBox(this, QStringLiteral("Combo1"), twipsRect(3240, 3540, 2385, 315));
    label(QStringLiteral("소 분 류"), twipsRect(5670, 3510, 1380, 345));
    Combo3 = titleBox(this, QStringLiteral("Combo3"), twipsRect(7110, 3540, 2445, 315));
    Text2 = textBox(QStringLiteral("Text2"), twipsRect(60, 3930, 8385, 2805));

    SSCommand3 = commandButton(this, QStringLiteral("대분류 저장"), QStringLiteral("SSCommand3"), twipsRect(8520, 3930, 1020, 675));
    SSCommand4 = commandButton(this, QStringLiteral("소분류 저장"), QStringLiteral("SSCommand4"), twipsRect(8520, 4620, 1020, 675));
    SSCommand1 = commandButton(this, QStringLiteral("견본  저장"), QStringLiteral("SSCommand1"), twipsRect(8520, 5310, 1020, 705));
    SSCommand2 = commandButton(this, QStringLiteral("종 료"), QStringLiteral("SSCommand2"), twipsRect(8520, 6030, 1020, 675));

    // activated fires only on a user's choice, so the refills' programmatic changes do not load a
    // sample.
    connect(Combo3, &QComboBox::activated, this, &frmCaptureMemo::showSample);
    connect(SSCommand1, &QPushButton::clicked, this, &frmCaptureMemo::saveSample);
    connect(SSCommand3, &QPushButton::clicked, this, &frmCaptureMemo::saveLargeTitle);
    connect(SSCommand4, &QPushButton::clicked, this, &frmCaptureMemo::saveSmallTitle);
    connect(SSCommand2, &QPushButton::clicked, this, &frmCaptureMemo::storeAndClose);

    // The dialog sees every key first: Esc closes it from any control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QString frmCaptureMemo::registerLocation()
{
    return workstation_.currentSetup().Path_ChartGrp();
}

QString frmCaptureMemo::today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

void frmCaptureMemo::fillLargeTitles()
{
    refill(Combo1, Title_List_Fill(workstation_.db(), workstation_.asker(), registerLocation(), 1));
}

// The slot's list and the sample area's list both hold the small titles.
void frmCaptureMemo::fillSmallTitles()
{
    refill(Combo2, Title_List_Fill(workstation_.db(), workstation_.asker(), registerLocation(), 2));
    fillSampleSmallTitles();
}

void frmCaptureMemo::fillSampleSmallTitles()
{
    QStringList entries;
    // The sample area's small titles are Combo2's entries, trimmed, so the two lists match after
    // every refill.
    for (int i = 0; i < Combo2->count(); ++i)
        entries << Combo2->itemText(i).trimmed();
    refill(Combo3, entries);
}

void frmCaptureMemo::showSample()
{
    const QString smallTitle = Combo3->currentText().trimmed();
    // An empty small title leaves the sample text as it is.
    if (!smallTitle.isEmpty())
        Text2->setPlainText(samples_->sample(smallTitle));
}

void frmCaptureMemo::saveSample()
{
    const QString smallTitle = Combo3->currentText().trimmed();
    if (smallTitle.isEmpty())
        return;
    samples_->saveSample(smallTitle, Text2->toPlainText(), today());
    fillSmallTitles();
    fillLargeTitles();
}

void frmCaptureMemo::saveLargeTitle()
{
    const QString largeTitle = Combo1->currentText().trimmed();
    if (largeTitle.isEmpty())
        return;
    samples_->saveLargeTitle(largeTitle, today());
    fillLargeTitles();
    // The small-title lists are not read again here: Combo3 is rebuilt only from Combo2's current
    // entries.
    fillSampleSmallTitles();
}

void frmCaptureMemo::saveSmallTitle()
{
    const QString smallTitle = Combo3->currentText().trimmed();
    if (smallTitle.isEmpty())
        return;
    // The small title is saved under the large title shown in Combo1, passed untrimmed.
    samples_->saveSmallTitle(smallTitle, Combo1->currentText(), today());
    fillSmallTitles();
}

void frmCaptureMemo::storeAndClose()
{
    CaptureState& state = workstation_.capture;
    // The title is trimmed and the memo converted for the register before both are stored for the
    // current slot.
    state.setOpinion(state.Cur_Slot, memoForRegister(Text1->toPlainText()), Combo2->currentText().trimmed());
    accept();
}

bool frmCaptureMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        // Consumed, so the control that had the focus never sees the Esc key.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ortivue
