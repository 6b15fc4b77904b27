// The capture window's watched import folder: files that a sensor's own program writes
// go into free capture slots of the current patient.
#include "capture/ImportFolderWatch.h"
#include "capture/ImportSlotIntake.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/Asker.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QLabel>

namespace ortivue {

void frmCaptureOnly::startImportFolder()
{
    // The watch is created only once; a later call while it exists does nothing.
    if (importWatch_)
        return;
    const QString folder = importFolderPath(workstation_);
    // An empty configured folder means no watch and no banner.
    if (folder.isEmpty())
        return;
    // The banner is built once and hidden; only updateImportBanner shows it.
    if (!importBanner_) {
        importBanner_ = new QLabel(this);
        importBanner_->setObjectName(QStringLiteral("ImportBanner"));
        importBanner_->setGeometry(twipsRect(0, 750, 9585, 420));
        importBanner_->setAlignment(Qt::AlignCenter);
        importBanner_->setAutoFillBackground(true);
        QPalette yellow = importBanner_->palette();
        yellow.setColor(QPalette::Window, QColor(255, 236, 140));
        importBanner_->setPalette(yellow);
        importBanner_->hide();
    }
    importWatch_ = new ImportFolderWatch(
        folder, [this](const QString& path) { return readSlotImport(workstation_, slots_, path, slotViewSize()); },
        this);
    // Files are taken only while a chart number is set; otherwise they wait, and the waiting count
    // drives the banner.
    importWatch_->setMayTake([this] { return !workstation_.capture.Cur_ChtNo.trimmed().isEmpty(); });
    connect(importWatch_, &ImportFolderWatch::waitingCounted, this, &frmCaptureOnly::updateImportBanner);
    connect(importWatch_, &ImportFolderWatch::problem, this, [this](const QString& text) {
        workstation_.asker().tell(text, QStringLiteral("자동 가져오기 폴더"), AskIcon::Warning);
    });
    importWatch_->setTaking(true);
}

void frmCaptureOnly::updateImportBanner()
{
    if (!importBanner_)
        return;
    const int waiting = importWatch_ ? importWatch_->waitingCount() : 0;
    const bool noPatient = workstation_.capture.Cur_ChtNo.trimmed().isEmpty();
    // The banner is shown only when files are waiting and no patient is chosen, so choosing a
    // patient or emptying the folder hides it.
    if (waiting == 0 || !noPatient) {
        importBanner_->hide();
        return;
    }
    importBanner_->setText(
        QStringLiteral("자동 가져오기 폴더에 파일 %1개가 기다립니다. 환자를 정하면 빈 칸에 들어갑니다.").arg(waiting));
    importBanner_->show();
    importBanner_->raise();
}

} // namespace ortivue
