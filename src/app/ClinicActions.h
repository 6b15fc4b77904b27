#pragma once

#include "app/ScriptSlots.h"
#include "platform/ask/ConsoleAsker.h"

#include <QString>
#include <QStringList>

namespace ortivue {

class Workstation;

// Answers like a user who never presses "again": a failed save or delete is declined at
// once, so the action returns and the clinic script itself decides when to try again. Every
// text is kept, so a failed action can say why.
class ScriptAsker : public ConsoleAsker {
public:
    AskAnswer ask(const Question& question) override;
    QString takeTexts();

private:
    QStringList texts_;
};

struct ClinicActionResult {
    bool ok = false;
    QStringList keys; // the register keys (or file names) the action worked on
    QString reason;   // why it failed
};

// One line of a clinic script, already split into words.
struct ClinicStep {
    int line = 0;
    QString action;
    QStringList args;

    QString arg(int i) const { return args.value(i); }
};

// The user actions a clinic script performs, each through the same record classes and rules
// the windows use: the filer, the visit load, the board's slots, the report forms, the
// DICOM export, the picture history.
class ClinicActions {
public:
    ClinicActions(Workstation& workstation, ScriptAsker& asker);

    // `count` new frames of the test camera into capture slots 1.., filed for the patient.
    ClinicActionResult takeAndFile(const ClinicStep& step, int count);
    // The visit called back into the capture window, slot 1's memo changed, filed again.
    ClinicActionResult refileWithMemo(const ClinicStep& step);
    // The visit's first picture filed under a small title of the title library.
    ClinicActionResult attachTitle(const ClinicStep& step);
    // The visit's first picture on the board, turned grey and saved over its file.
    ClinicActionResult boardEffect(const ClinicStep& step);
    // Two pictures of the visit in the two-picture report form, printed to a PDF file.
    ClinicActionResult printReport(const ClinicStep& step);
    // Every picture of the visit sent to the clinic's archive.
    ClinicActionResult sendToArchive(const ClinicStep& step);
    // The visit's highest-numbered picture deleted into the recycle area.
    ClinicActionResult deleteLast(const ClinicStep& step);
    // The newest recycled picture of the visit given back.
    ClinicActionResult restoreLast(const ClinicStep& step);
    // A new patient row, unless the chart number is there already.
    ClinicActionResult addPerson(const ClinicStep& step);

private:
    bool recallVisit(const QString& chartNo, const QString& name, const QString& ymd, ClinicActionResult& result);
    ClinicActionResult failed(const QString& reason);

    Workstation& workstation_;
    ScriptAsker& asker_;
    ScriptCaptureSlots slots_;
    qint64 frameNumber_ = 0;
};

} // namespace ortivue
