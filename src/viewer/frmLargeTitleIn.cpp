/*
 * A modal dialog that attaches the small title held in workstation_.program.Sel_Name to a large
 * title the user picks. The constructor fills List1_ from largeTitleNamesInCapitals. A click
 * copies the picked name into the read-only Text1_, and save passes it to attachSmallTitle. The
 * dialog is accepted only when that call succeeds; cancel rejects it.
 */
#include "viewer/frmLargeTitleIn.h"

#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ortivue {

frmLargeTitleIn::frmLargeTitleIn(Workstation& workstation, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , library_(workstation.db(), workstation.asker(), workstation.currentSetup().Path_ChartGrp())
{
    // The title quotes the small title, e.g. a Sel_Name of A shows as 'A' followed by the caption.
    setWindowTitle(u'\'' + workstation_.program.Sel_Name + QStringLiteral("' 대분류에 종속 시키기"));
    auto* head = new QLabel(QStringLiteral("분류내 대 타이틀 List"), this);
    Skin_Load(head, workstation_.dataDir(), QStringLiteral("켑쳐_Head"));
    List1_ = new QListWidget(this);
    Text1_ = new QLineEdit(this);
    // Read-only, so only a name clicked in List1_ can reach save.
    Text1_->setReadOnly(true);
    save_ = new QPushButton(QStringLiteral("저  장"), this);
    cancel_ = new QPushButton(QStringLiteral("취  소"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(List1_, 1);
    layout->addWidget(Text1_);
    layout->addLayout(buttons);
    Skin_Load(this, workstation_.dataDir(), QStringLiteral("켑쳐"));

    QStringList names;
    DbError error;
    // On failure the list stays empty and the error is shown, so no name can be picked.
    if (library_.largeTitleNamesInCapitals(names, error))
        List1_->addItems(names);
    else
        workstation_.asker().tell(dbErrorMessage(error));
    connect(List1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Text1_->setText(item->text()); });
    connect(save_, &QPushButton::clicked, this, &frmLargeTitleIn::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    centreOnScreen(this);
    keepAboveTopmostWindows(this);
}

void frmLargeTitleIn::save()
{
    // With nothing picked the dialog stays open without a message.
    if (Text1_->text().trimmed().isEmpty())
        return;
    // The text is passed untrimmed; when the call fails the dialog stays open for another pick.
    if (library_.attachSmallTitle(workstation_.program.Sel_Name, Text1_->text()))
        accept();
}

} // namespace ortivue
