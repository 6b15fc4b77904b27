/*
 * Builds a non-modal, fixed-size dialog that saves one given picture as a patient's photo under a
 * chart number. The picture goes into the preview when the dialog is built. The chart number comes
 * from typing, from keypad cells interpreted by ChartNoKeypad::press, or from the patient search
 * dialog. lookUp puts the found patient's name in the heading, and confirm writes the picture
 * through PatientPhoto::write into the picture history before closing. The dialog is centred on
 * its first show only.
 */
#include "capture/frmPadientPic.h"

#include "history/PictureHistory.h"

#include "capture/ChartNoKeypad.h"
#include "capture/PatientPhoto.h"
#include "platform/ask/Asker.h"
#include "records/Class_Person.h"
#include "records/frmPersonSearch.h"
#include "widgets/CommandButton.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace ortivue {

namespace {

// Reused by lookUp, which resets the heading to this text before every lookup so a failed lookup
// never leaves the previous patient's name showing.
const QString kHeading = QStringLiteral(" 챠트번호 선택");

QLabel* headingPanel(QWidget* parent, const QString& text, QRect place)
{
    auto* panel = new QLabel(text, parent);
    panel->setGeometry(place);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return panel;
}

} // namespace

frmPadientPic::frmPadientPic(Workstation& workstation, const Picture& photo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , workstation_(workstation)
{
    setWindowTitle(QStringLiteral("환자사진 만들기"));
    setModal(false);
    setFixedSize(twipsRect(0, 0, 7650, 4545).size());
    buildControls();
    // Must follow buildControls, because Capture_Lead is only created there and is null before it.
    Capture_Lead->setPicture(photo);
    makeTopmostWithoutActivation(this);
}

void frmPadientPic::buildControls()
{
    SSPanel2 = headingPanel(this, kHeading, twipsRect(90, 60, 3105, 405));
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    QLabel* sampleHeading = headingPanel(this, QStringLiteral(" 환자 사진 샘플"), twipsRect(3330, 60, 4245, 405));
    const QString dataDir = workstation_.dataDir();
    // The data folder is read once and shared by the three skin loads, one for the dialog and one
    // for each heading.
    Skin_Load(this, dataDir, QStringLiteral("켑쳐"));
    Skin_Load(SSPanel2, dataDir, QStringLiteral("켑쳐_Head"));
    Skin_Load(sampleHeading, dataDir, QStringLiteral("켑쳐_Head"));

    auto* label = new QLabel(QStringLiteral("챠트번호"), this);
    label->setGeometry(twipsRect(210, 510, 780, 375));
    MaskEdBox1 = new QLineEdit(this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1->setGeometry(twipsRect(990, 570, 2115, 315));
    // Routes the box's events through eventFilter, which selects the whole chart number whenever
    // the box gains focus.
    MaskEdBox1->installEventFilter(this);

    const QList<QStringList>& keys = ChartNoKeypad::layout();
    // The grid takes its column count from the first keypad row, so the layout needs at least one
    // row. A shorter row leaves empty cells, and pressKey ignores those because item() returns
    // null for them.
    vaSpread2 = new QTableWidget(int(keys.size()), int(keys.first().size()), this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->setGeometry(twipsRect(300, 1020, 2715, 2655));
    vaSpread2->horizontalHeader()->hide();
    vaSpread2->verticalHeader()->hide();
    // With no editing, no selection and no focus, a click on the keypad only raises cellClicked
    // and leaves the chart number box as the place for typing.
    vaSpread2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread2->setSelectionMode(QAbstractItemView::NoSelection);
    vaSpread2->setFocusPolicy(Qt::NoFocus);
    vaSpread2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vaSpread2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vaSpread2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vaSpread2->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < keys.size(); ++row)
        for (int col = 0; col < keys[row].size(); ++col) {
            auto* cell = new QTableWidgetItem(keys[row][col]);
            cell->setTextAlignment(Qt::AlignCenter);
            vaSpread2->setItem(row, col, cell);
        }

    Capture_Lead = new PictureBox(this);
    Capture_Lead->setObjectName(QStringLiteral("Capture_Lead"));
    Capture_Lead->setGeometry(twipsRect(3420, 570, 4065, 3075));

    SSCommand2 = commandButton(this, QStringLiteral("확 인"), QStringLiteral("SSCommand2"), twipsRect(4680, 3870, 1335, 495));
    SSCommand3 = commandButton(this, QStringLiteral("취  소"), QStringLiteral("SSCommand3"), twipsRect(6240, 3870, 1335, 495));

    connect(vaSpread2, &QTableWidget::cellClicked, this, &frmPadientPic::pressKey);
    connect(MaskEdBox1, &QLineEdit::returnPressed, this, &frmPadientPic::lookUp);
    connect(SSCommand2, &QPushButton::clicked, this, &frmPadientPic::confirm);
    connect(SSCommand3, &QPushButton::clicked, this, &QDialog::close);
}

void frmPadientPic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows, such as the one at the end of searchPatient, keep the dialog where it already
    // is instead of centring it again.
    if (opened_)
        return;
    opened_ = true;
    centreOnScreen(this);
}

void frmPadientPic::pressKey(int row, int col)
{
    const QTableWidgetItem* cell = vaSpread2->item(row, col);
    if (!cell)
        return;
    QString text = MaskEdBox1->text();
    // press may change the copy in place. The box is updated only when it reports Edited, so the
    // other actions leave the typed text as it was.
    switch (ChartNoKeypad::press(cell->text(), text)) {
    case ChartNoKeypad::Action::Edited:
        MaskEdBox1->setText(text);
        MaskEdBox1->setFocus();
        break;
    case ChartNoKeypad::Action::FocusOnly:
        MaskEdBox1->setFocus();
        break;
    case ChartNoKeypad::Action::Search:
        searchPatient();
        break;
    case ChartNoKeypad::Action::LookUp:
        lookUp();
        break;
    case ChartNoKeypad::Action::Nothing:
        break;
    }
}

void frmPadientPic::lookUp()
{
    SSPanel2->setText(kHeading);
    // A fresh Class_Person is built for each lookup, using the current setup's person path and the
    // trimmed chart number, so surrounding spaces never reach the search.
    Class_Person person(workstation_.db(), workstation_.asker());
    person.setDbPath(workstation_.currentSetup().Path_Person());
    person.setFindItem(MaskEdBox1->text().trimmed());
    person.Find();
    if (person.Finded())
        SSPanel2->setText(kHeading + QStringLiteral(" -> ") + person.Rec_Name().trimmed());
    // Focus moves to the confirm button whether or not a patient was found.
    SSCommand2->setFocus();
}

void frmPadientPic::searchPatient()
{
    ProgramState& program = workstation_.program;
    // Both selections are cleared first, so an empty Sel_ChtNo after the search means nothing was
    // chosen, not a choice left over from an earlier search.
    program.Sel_ChtNo.clear();
    program.Sel_Ymd.clear();
    hide();
    {
        // The search is parented to this dialog's parent because this dialog is hidden while the
        // search runs. The inner scope destroys it before its result is read.
        frmPersonSearch search(workstation_, parentWidget());
        search.exec();
    }
    if (!program.Sel_ChtNo.isEmpty()) {
        MaskEdBox1->setText(program.Sel_ChtNo);
        lookUp();
    }
    show();
}

void frmPadientPic::confirm()
{
    const QString chartNo = MaskEdBox1->text().trimmed();
    // Without a chart number or a picture the dialog just closes, writing nothing and showing no
    // message.
    if (!chartNo.isEmpty() && Capture_Lead->holdsPicture()) {
        PictureHistory history = PictureHistory::of(workstation_);
        const QString problem = PatientPhoto::write(Capture_Lead->picture(), history, chartNo);
        // An empty problem means the photo was written. Anything else is shown as a warning under
        // this dialog's title before closing.
        if (!problem.isEmpty())
            workstation_.asker().tell(problem, windowTitle(), AskIcon::Warning);
    }
    close();
}

bool frmPadientPic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MaskEdBox1 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, MaskEdBox1, &QLineEdit::selectAll);
    // The event is always passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

} // namespace ortivue
