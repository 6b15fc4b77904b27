/*
 * Carries out the actions of a clinic script through the workstation's own record classes, with a
 * ScriptAsker standing in for the user. Each action takes a ClinicStep whose words are positional
 * arguments, mostly chart number, name and visit day first, and returns a ClinicActionResult with
 * the keys it touched. Failures go through failed(), which drains the asker's collected texts into
 * the reason, so the texts of one action do not leak into the next. The capture actions share
 * slots_ and workstation_.capture, so one action's slot contents stay until the next clears or
 * reloads them.
 */
#include "app/ClinicActions.h"

#include "capture/PictureFiler.h"
#include "history/ActionAudit.h"
#include "history/HistoryQueries.h"
#include "history/PictureHistory.h"
#include "history/PictureRestore.h"
#include "history/RecipeRendering.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPrinting.h"
#include "platform/video/TestPatternRenderer.h"
#include "records/Class_Person.h"
#include "records/DicomSend.h"
#include "records/VisitRegister.h"
#include "report/ReportFill.h"
#include "report/ReportForms.h"
#include "sharedslots/VisitEditLoad.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitleLibrary.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QDate>
#include <QTime>

namespace ortivue {

// Each question's text is kept with its whitespace simplified, and a negative answer is chosen
// wherever the buttons offer one, so no dialog loops or retries inside an action.
AskAnswer ScriptAsker::ask(const Question& question)
{
    texts_.append(question.text.simplified());
    switch (question.buttons) {
    case AskButtons::YesNo:
    case AskButtons::YesNoCancel:
    case AskButtons::NoCancel:
        return AskAnswer::No;
    case AskButtons::RetryCancel:
    case AskButtons::OkCancel:
        return AskAnswer::Cancel;
    case AskButtons::AbortRetryIgnore:
        return AskAnswer::Abort;
    case AskButtons::Ok:
        break;
    }
    return AskAnswer::Ok;
}

// Hands back every text asked since the last call, joined by " / ", and empties the list; with
// nothing asked it returns an empty string.
QString ScriptAsker::takeTexts()
{
    const QString joined = texts_.join(QStringLiteral(" / "));
    texts_.clear();
    return joined;
}

ClinicActions::ClinicActions(Workstation& workstation, ScriptAsker& asker)
    : workstation_(workstation), asker_(asker), slots_(workstation.capture)
{
}

// The reason is suffixed with whatever the asker was told since the last drain, for example "not
// filed: <text1> / <text2>"; with nothing told it is the reason alone.
ClinicActionResult ClinicActions::failed(const QString& reason)
{
    ClinicActionResult result;
    const QString told = asker_.takeTexts();
    result.reason = told.isEmpty() ? reason : reason + QStringLiteral(": ") + told;
    return result;
}

// Clears the capture slots, fills slots 1..count with fresh test frames and files them all in one
// filer call; count is clamped to 1..kCaptureSlots, so 0 files one frame.
ClinicActionResult ClinicActions::takeAndFile(const ClinicStep& step, int count)
{
    slots_.Form_Clear2();
    CaptureState& state = workstation_.capture;
    count = qBound(1, count, PictureFiler::kCaptureSlots);
    for (int slot = 1; slot <= count; ++slot) {
        // The test camera's frame: moving bars, the frame number and the time, so no two are alike.
        const QImage frame = renderTestPattern(QSize(1024, 768), ++frameNumber_, QTime::currentTime(), 0, {});
        slots_.setSlotPicture(slot, Picture(frame));
        state.newPictureIn(slot);
        state.takenOn[slot] = QDate::currentDate();
    }
    PictureFiler filer(workstation_.db(), asker_, state, slots_, FilingPlaces::of(workstation_));
    // The first three step words go to the filer in order, with the fixed word "clinicday" and an
    // empty last field.
    const FilingOutcome outcome = filer.file({step.arg(0), step.arg(1), step.arg(2), QStringLiteral("clinicday"), {}});
    ClinicActionResult result;
    QStringList problems;
    // Keys of filed slots are built as arg(2)^arg(0)^slot number, for example "D^C7^2" for slot 2;
    // unfiled slots contribute their problem text instead.
    for (const SlotFiling& slot : outcome.slotResults) {
        if (slot.filed)
            result.keys << step.arg(2) + u'^' + step.arg(0) + u'^' + QString::number(slot.number);
        else
            problems << slot.problem;
    }
    // A filing counts as a failure if the overall status is not Filed or if any one slot failed,
    // even when the others went in.
    if (outcome.status != FilingOutcome::Status::Filed || !problems.isEmpty()) {
        ClinicActionResult failure = failed(problems.isEmpty() ? QStringLiteral("not filed") : problems.join(u';'));
        failure.keys = result.keys; // what went in stays in, and is counted as done by the caller
        return failure;
    }
    result.ok = true;
    return result;
}

// Loads the visit into the shared slots and judges success only by slot 1 holding a picture; on
// failure it fills result through failed() and returns false.
bool ClinicActions::recallVisit(const QString& chartNo, const QString& name, const QString& ymd,
                                ClinicActionResult& result)
{
    loadVisitForEditing(workstation_, slots_, chartNo, name, ymd);
    if (!slots_.slotPicture(1).holdsPicture()) {
        result = failed(QStringLiteral("the visit did not load"));
        return false;
    }
    return true;
}

ClinicActionResult ClinicActions::refileWithMemo(const ClinicStep& step)
{
    ClinicActionResult result;
    if (!recallVisit(step.arg(0), step.arg(1), step.arg(2), result))
        return result;
    CaptureState& state = workstation_.capture;
    // The memo is every word from the fourth on joined by spaces, while slot 1's existing title is
    // passed back unchanged.
    state.setOpinion(1, step.args.mid(3).join(u' '), state.Pic_Title[1]);
    PictureFiler filer(workstation_.db(), asker_, state, slots_, FilingPlaces::of(workstation_));
    const FilingOutcome outcome = filer.file({step.arg(0), step.arg(1), step.arg(2), QStringLiteral("clinicday"), {}});
    // The key is read after filing, so it is slot 1's register key as the filer left it.
    const QString key = state.registerKey(1);
    // Any slot that was not filed fails the whole action at once; success needs slot 1 among the
    // filed slots.
    for (const SlotFiling& slot : outcome.slotResults) {
        if (slot.slot == 1 && slot.filed) {
            result.ok = true;
            result.keys << key;
        } else if (!slot.filed) {
            return failed(slot.problem);
        }
    }
    return result.ok ? result : failed(QStringLiteral("slot 1 was not filed again"));
}

ClinicActionResult ClinicActions::attachTitle(const ClinicStep& step)
{
    VisitRegister visits(workstation_.db(), workstation_.currentSetup().Path_ChartGrp());
    QStringList files;
    DbError error;
    // An empty list fails here too, with whatever message the unchanged error object gives.
    if (!visits.listPictures(step.arg(0), step.arg(1), files, error) || files.isEmpty())
        return failed(QStringLiteral("no picture to title: ") + dbErrorMessage(error));
    // Only the first listed picture is filed, under the title named by the third step word.
    TitleLibrary titles(workstation_.db(), asker_, workstation_.currentSetup().Path_ChartGrp());
    if (!titles.fileUnderSmallTitle(step.arg(2), {files.first()}))
        return failed(QStringLiteral("not filed under the title"));
    ClinicActionResult result;
    result.ok = true;
    result.keys << files.first();
    return result;
}

ClinicActionResult ClinicActions::boardEffect(const ClinicStep& step)
{
    VisitRegister visits(workstation_.db(), workstation_.currentSetup().Path_ChartGrp());
    QStringList files;
    QStringList keys;
    DbError error;
    if (!visits.listPictures(step.arg(0), step.arg(1), files, error, &keys) || files.isEmpty())
        return failed(QStringLiteral("no picture for the board: ") + dbErrorMessage(error));
    // The board works on the files of its title folder; here that folder is the picture folder.
    workstation_.globals.Title_Path = workstation_.Setup(40);
    ScriptBoardHolders holders;
    BoardSlots board(workstation_, holders);
    // Emptied before and after, so nothing from an earlier action is selected and nothing stays
    // loaded once this one returns.
    board.emptyBoard();
    if (board.place({{1, files.first()}}).isEmpty())
        return failed(QStringLiteral("the picture did not load on the board"));
    board.toggleSelection(1);
    board.applyToSelected(BoardSlots::Effect::Grey);
    const int written = board.saveSelected(asker_);
    board.emptyBoard();
    // Exactly one written file counts as success, since only one picture was placed and selected.
    if (written != 1)
        return failed(QStringLiteral("the effect was not saved"));
    ClinicActionResult result;
    result.ok = true;
    result.keys << keys.first();
    return result;
}

ClinicActionResult ClinicActions::printReport(const ClinicStep& step)
{
    ClinicActionResult result;
    if (!recallVisit(step.arg(0), step.arg(1), step.arg(2), result))
        return result;
    CaptureState& state = workstation_.capture;
    // Slot 1 is always selected and slot 2 only when it holds a picture; form 1 is the two-picture
    // form, form 0 the one-picture form.
    state.Pic_Sel[1] = kTrue;
    state.Pic_Sel[2] = slots_.slotPicture(2).holdsPicture() ? kTrue : kFalse;
    const int form = state.Pic_Sel[2] == kTrue ? 1 : 0;
    Sheet sheet = reportFormTemplate(form);
    const Class_Setup& setup = workstation_.currentSetup();
    const QString problem = fillReportForm(sheet, form, state, slots_,
                                           {setup.Setup(11), setup.Setup(6), setup.Setup(10)}, QDate::currentDate());
    // The selection is reset before the problem is checked, so a failed fill leaves no selected
    // slots for the next action.
    state.Pic_Sel.fill(kFalse);
    if (!problem.isEmpty())
        return failed(problem);
    // The PDF goes to the path in the fourth step word, and that path is the key returned on
    // success.
    if (const QString error = writeSheetPdf(sheet, step.arg(3), step.arg(0)); !error.isEmpty())
        return failed(error);
    // A non-empty text from the audit means the export was not recorded, and the action fails even
    // though the PDF exists.
    if (const QString unrecorded = ActionAudit::printed(workstation_, AuditAction::Export, step.arg(0),
                                                        QStringLiteral("report"));
        !unrecorded.isEmpty())
        return failed(unrecorded);
    result.ok = true;
    result.keys << step.arg(3);
    return result;
}

ClinicActionResult ClinicActions::sendToArchive(const ClinicStep& step)
{
    VisitRegister visits(workstation_.db(), workstation_.currentSetup().Path_ChartGrp());
    QStringList files;
    QStringList keys;
    DbError error;
    if (!visits.listPictures(step.arg(0), step.arg(1), files, error, &keys) || files.isEmpty())
        return failed(QStringLiteral("no picture to send: ") + dbErrorMessage(error));
    RecipeRendering adjusted(workstation_);
    // No window is passed, and the adjusted rendering is used for the pictures sent; the returned
    // count must match the number of listed pictures.
    const int sent = sendVisitToArchive(workstation_, nullptr, step.arg(0), step.arg(1),
                                        ActionAudit::dicomSent(workstation_), {}, &adjusted);
    if (sent != files.size())
        return failed(QStringLiteral("%1 of %2 sent").arg(sent).arg(files.size()));
    // Even with every picture sent, a failure is returned when the asker was told this message,
    // with all collected texts as the reason and no keys.
    const QString told = asker_.takeTexts();
    if (told.contains(QStringLiteral("기록을 남기지 못하였습니다"))) {
        ClinicActionResult failure;
        failure.reason = told;
        return failure;
    }
    ClinicActionResult result;
    result.ok = true;
    result.keys = keys;
    return result;
}

ClinicActionResult ClinicActions::deleteLast(const ClinicStep& step)
{
    VisitRegister visits(workstation_.db(), workstation_.currentSetup().Path_ChartGrp());
    QStringList files;
    QStringList keys;
    DbError error;
    // Here the key list, not the file list, must be non-empty, because the deletion works on a
    // register key.
    if (!visits.listPictures(step.arg(0), step.arg(1), files, error, &keys) || keys.isEmpty())
        return failed(QStringLiteral("no picture to delete: ") + dbErrorMessage(error));
    PictureHistory history = PictureHistory::of(workstation_);
    QString problem;
    // Exactly one deleted picture counts as success; the last key in the order listPictures
    // returns is the one removed.
    if (history.deletePicture(keys.last(), problem) != 1)
        return failed(QStringLiteral("not deleted: ") + problem);
    ClinicActionResult result;
    result.ok = true;
    result.keys << keys.last();
    return result;
}

ClinicActionResult ClinicActions::restoreLast(const ClinicStep& step)
{
    PictureHistory history = PictureHistory::of(workstation_);
    QList<RecycledItem> recycled;
    QString problem;
    if (!HistoryQueries::recycledOf(history, step.arg(0), recycled, problem))
        return failed(QStringLiteral("the recycle area cannot be read: ") + problem);
    // The first recycled entry whose day equals the second step word is taken, in the order
    // recycledOf returns them.
    const auto item = std::find_if(recycled.cbegin(), recycled.cend(),
                                   [&step](const RecycledItem& entry) { return entry.ymd == step.arg(1); });
    if (item == recycled.cend())
        return failed(QStringLiteral("nothing of the visit in the recycle area"));
    PictureRestore restore(history);
    if (!restore.restoreRecycled(item->recycledFile, problem))
        return failed(QStringLiteral("not restored: ") + problem);
    ClinicActionResult result;
    // The restore can return true and still report a problem; then the action is not ok and the
    // problem becomes its reason, with the key still given.
    result.ok = problem.isEmpty();
    result.reason = problem;
    result.keys << item->file;
    return result;
}

ClinicActionResult ClinicActions::addPerson(const ClinicStep& step)
{
    // The person record is pointed at the patient table and its chart-number index, cleared, and
    // given the chart number both as the search item and as the row's value.
    Class_Person person(workstation_.db(), asker_);
    person.setDbPath(workstation_.currentSetup().Path_Person());
    person.setTableName(QStringLiteral("person"));
    person.setIndexName(QStringLiteral("code"));
    person.Clear();
    person.setFindItem(step.arg(0));
    person.setRec_ChtNo(step.arg(0));
    person.setRec_Name(step.arg(1));
    // InsertWhenMissing is expected to succeed when the chart number already exists, so running
    // this step twice is not a failure.
    if (!person.InsertWhenMissing())
        return failed(QStringLiteral("the patient was not added"));
    ClinicActionResult result;
    result.ok = true;
    result.keys << step.arg(0);
    return result;
}

} // namespace ortivue
