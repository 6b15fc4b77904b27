/*
 * Asks which slots to use, then either shows their pictures in a modal slideshow viewer or sends
 * their names, laid out by BoardPrintGrid under the title folder, to the linked print preview.
 * Both paths get the slots from chooseSlots. The print path shows SSPanel2_ and lets events run so
 * the panel paints before the preview starts, then hides the panel again.
 */
#include "viewer/frmOrtivue.h"

#include "platform/ask/Asker.h"
#include "viewer/BoardPrintGrid.h"
#include "viewer/BookmarksAside.h"
#include "viewer/frmOrtivueLayout.h"
#include "viewer/frmPicShow.h"
#include "workstation/Workstation.h"

#include <QLabel>

// The board's slideshow and print: which slots, then the viewer or the print preview.

namespace ortivue {

using namespace board_layout;

// Yes returns the selected slots and No the filled slots. Cancel or any other answer returns
// nullopt, so callers can tell a cancel apart from an empty list.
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
    // The viewer reads its count from this global, so it is set before frmPicShow is built.
    workstation_.globals.PicShow_Count = qint16(chosen->size());
    BookmarksAside aside(workstation_.globals, links_.showBookmarks);
    frmPicShow viewer(workstation_, this);
    int position = 0;
    // Copies go in at positions 0, 1, 2 and so on, in the order rules_->pictures returns them.
    // Pic_Show then runs the timed sequence over that list.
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
    // The panel shows even after a cancel or an empty choice, and is hidden again at the end.
    SSPanel2_->show();
    SSPanel2_->raise();
    letEventsRun();
    if (chosen && !chosen->isEmpty())
        links_.printPreview(BoardPrintGrid::cells(workstation_.globals.Title_Path, rules_->names(*chosen)));
    SSPanel2_->hide();
}

} // namespace ortivue
