// "치아별 검색" on the board: a patient's pictures of the chosen teeth across visits, newest
// first, onto the board when its title folder is the picture folder, else into the bookmark
// window.
#include "viewer/frmOrtivue.h"

#include "platform/ask/Asker.h"
#include "platform/db/DbErrorMessage.h"
#include "records/PictureFileName.h"
#include "teeth/ToothNumberingSetting.h"
#include "teeth/ToothSearch.h"
#include "teeth/frmToothChart.h"
#include "widgets/Twips.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace ortivue {

namespace {
// One title serves the button and every notice the search gives.
const QString kToothSearchTitle = QStringLiteral("치아별 검색");
}

void frmOrtivue::buildToothSearch()
{
    // Parented to SSPanel1_, so this runs only from buildSearchPanel after the frame exists.
    toothSearch_ = new QPushButton(kToothSearchTitle, SSPanel1_);
    toothSearch_->setObjectName(QStringLiteral("toothSearch"));
    toothSearch_->setGeometry(twipsRect(60, 7170, 2115, 420));
    connect(toothSearch_, &QPushButton::clicked, this, &frmOrtivue::chooseTeethAndSearch);
}

QString frmOrtivue::toothSearchPatient() const
{
    const QString typed = MaskEdBox1_ ? MaskEdBox1_->text().trimmed() : QString();
    // A typed chart number wins. An empty or absent box falls back to the current capture
    // patient's number.
    return typed.isEmpty() ? workstation_.capture.Cur_ChtNo.trimmed() : typed;
}

void frmOrtivue::chooseTeethAndSearch()
{
    if (toothSearchPatient().isEmpty()) {
        workstation_.asker().tell(QStringLiteral("치아별 검색할 환자의 챠트번호를 입력하세요."), kToothSearchTitle,
                                  AskIcon::Information);
        return;
    }
    // The chart opens with no teeth preset, and only an accepted dialog runs the search.
    frmToothChart chart({}, toothNumbering(workstation_), this);
    if (chart.exec() == QDialog::Accepted)
        searchByTooth(chart.chosen());
}

int frmOrtivue::searchByTooth(const QList<int>& teeth)
{
    const QString chartNo = toothSearchPatient();
    // Returns the number of paths found. It returns 0 when there is no patient, no teeth, a
    // database error or no hits, or when the pictures can go nowhere.
    if (chartNo.isEmpty() || teeth.isEmpty())
        return 0;
    Class_Setup& setup = workstation_.currentSetup();
    QList<ToothSearchHit> hits;
    DbError error;
    if (!picturesOfTeeth(workstation_.db(), setup.Path_ChartGrp(), chartNo, teeth, hits, error)) {
        workstation_.asker().tell(dbErrorMessage(error), kToothSearchTitle, AskIcon::Warning);
        return 0;
    }
    if (hits.isEmpty()) {
        workstation_.asker().tell(
            QStringLiteral("선택한 치아(%1)의 그림이 없습니다.").arg(teethCaption(teeth, toothNumbering(workstation_))),
            kToothSearchTitle, AskIcon::Information);
        return 0;
    }
    const QString pictureFolder = setup.Setup(40);
    QStringList names;
    QStringList paths;
    for (const ToothSearchHit& hit : std::as_const(hits)) {
        const QString path = pictureFilePath(pictureFolder, hit.fileName);
        // Hits with no resolvable path are dropped together from both lists, so names and paths
        // stay paired by index.
        if (path.isEmpty())
            continue;
        names << hit.fileName;
        paths << path;
    }
    const bool boardShowsPictureFolder =
        !pictureFolder.isEmpty() &&
        QFileInfo(workstation_.globals.Title_Path).canonicalFilePath() == QFileInfo(pictureFolder).canonicalFilePath();
    // The board is used first when every name fits. Longer lists go to the bookmark window if one
    // is linked, and to the board only when none is.
    if (boardShowsPictureFolder && names.size() <= BoardSlots::kLast) {
        loadTitlePictures(names);
    } else if (links_.showInBookmarks) {
        links_.showInBookmarks(paths);
    } else if (boardShowsPictureFolder) {
        loadTitlePictures(names); // the newest pictures, as many as the board holds
    } else {
        workstation_.asker().tell(QStringLiteral("그림 폴더가 보드의 경로와 달라 보드에 올릴 수 없습니다."),
                                  kToothSearchTitle, AskIcon::Information);
        return 0;
    }
    // Counts every path found, including those beyond what the board shows.
    return int(paths.size());
}

} // namespace ortivue
