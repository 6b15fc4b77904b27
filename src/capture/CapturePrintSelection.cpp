/*
 * Runs the print choice question for the capture window, gathers the chosen slot pictures, lays
 * them on a print sheet and passes it to the preview callback, with the busy panel up meanwhile.
 */
#include "capture/CapturePrintSelection.h"

#include "capture/CapturePrintSheet.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/Asker.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QLabel>

namespace ortivue {

bool runPrintSelection(Workstation& workstation, frmCaptureOnly& window,
                       const std::function<void(Sheet& sheet)>& showPreview)
{
    Question question;
    question.text = QStringLiteral("선택된 그림만 --> '확인(Yes)'\n"
                                   "전체          --> '아니오(No)'\n"
                                   "실행취소      --> '취소(Cancel)'");
    question.title = QStringLiteral("프린트 그림선택");
    question.icon = AskIcon::Question;
    question.buttons = AskButtons::YesNoCancel;
    const AskAnswer answer = workstation.asker().ask(question);

    QLabel* busy = window.SSPanel5();
    busy->setText(QStringLiteral("미리보기 작성중 ......"));
    busy->show();
    busy->raise();
    // processEvents lets the busy panel paint before the sheet is built, since that work runs on
    // this thread without returning to the event loop.
    QCoreApplication::processEvents();

    bool shown = false;
    // Yes prints the selected slots and No all filled ones; any other answer goes straight to
    // hiding the panel.
    if (answer == AskAnswer::Yes || answer == AskAnswer::No) {
        const auto choice =
            answer == AskAnswer::Yes ? CapturePrintSheet::Choice::Selected : CapturePrintSheet::Choice::All;
        QList<Picture> pictures;
        for (const int slot : CapturePrintSheet::chosenSlots(workstation.capture, window, choice))
            pictures << window.slotPicture(slot);
        if (!pictures.isEmpty() && showPreview) {
            Sheet sheet = CapturePrintSheet::sheet(pictures);
            showPreview(sheet);
            shown = true;
        }
    }
    busy->hide();
    return shown;
}

} // namespace ortivue
