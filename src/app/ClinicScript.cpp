/*
 * Runs a clinic script file step by step and keeps a journal of JSON lines in "<script>.log", so
 * that a run started again skips finished steps and resumes begun ones. run() parses directives
 * and steps, reads the journal, applies setup fields, then hands each step to runStep(). For
 * actions that leave audit lines, runStep() records the register's audit count at the start and
 * decides completion only from the lines added since, retrying perform() until the expected number
 * is there or the patience deadline passes. The exit code is 0 when all steps succeed, 1 when any
 * fails and 2 when the script, log or settings cannot be handled.
 */
#include "app/ClinicScript.h"

#include "app/ClinicActions.h"
#include "history/HistoryQueries.h"
#include "history/PictureHistory.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"
#include "workstation/Class_Setup.h"
#include "workstation/RegisterChanges.h"
#include "workstation/SetupSaver.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace ortivue {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Reads the resident set size from the VmRSS line, for example "VmRSS:   12345 kB" gives 12345;
// returns -1 when the file cannot be opened or has no such line.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The audit word each action leaves in the register; an action without one (a new patient)
// is safe to do again.
QString auditWordOf(const QString& action)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("file"), AuditAction::File},       {QStringLiteral("refile"), AuditAction::MemoChange},
        {QStringLiteral("title"), AuditAction::TitleChange}, {QStringLiteral("effect"), AuditAction::Overwrite},
        {QStringLiteral("report"), AuditAction::Export},   {QStringLiteral("send"), AuditAction::DicomSend},
        {QStringLiteral("delete"), AuditAction::Delete},   {QStringLiteral("restore"), AuditAction::Restore},
    };
    // Actions not in the table, such as "person", "pause" or "listen", get an empty word, which
    // runStep treats as having no audit trail.
    return words.value(action);
}

// How many audit lines of its word an action leaves when it is done whole.
int auditLinesExpected(const ClinicStep& step)
{
    // For "file" the count is the fourth step word and for "send" the third, with a floor of 1, so
    // a missing or zero count expects one line.
    if (step.action == QStringLiteral("file"))
        return qMax(1, step.arg(3).toInt());
    if (step.action == QStringLiteral("send"))
        return qMax(1, step.arg(2).toInt());
    return 1;
}

class ClinicRun {
public:
    ClinicRun(Workstation& workstation, ScriptAsker& asker, QTextStream& err)
        : workstation_(workstation), asker_(asker), err_(err), actions_(workstation, asker)
    {
    }

    // Directives "process", "warm-up", "patience" (seconds, stored as milliseconds) and "setup"
    // are consumed here; every other non-comment line becomes a step numbered by its line in the
    // file.
    int run(const QString& scriptFile)
    {
        QFile script(scriptFile);
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err_ << "ortivue: cannot read " << scriptFile << '\n';
            return 2;
        }
        QList<ClinicStep> steps;
        QList<SetupField> setupFields;
        int lineNo = 0;
        for (const QByteArray& raw : script.readAll().split('\n')) {
            ++lineNo;
            const QStringList words = QString::fromUtf8(raw).simplified().split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty() || words.first().startsWith(u'#'))
                continue;
            if (words.first() == QStringLiteral("process"))
                process_ = words.value(1);
            else if (words.first() == QStringLiteral("warm-up"))
                warmUpSteps_ = words.value(1).toInt();
            else if (words.first() == QStringLiteral("patience"))
                patienceMs_ = words.value(1).toLongLong() * 1000;
            else if (words.first() == QStringLiteral("setup"))
                setupFields.append({words.value(1).toInt(), words.mid(2).join(u' ')});
            else
                steps.append({lineNo, words.first(), words.mid(1)});
        }
        log_.setFileName(scriptFile + QStringLiteral(".log"));
        // The journal is read before the log is opened for appending, so the previous run's lines
        // decide what this run skips.
        readJournal();
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            err_ << "ortivue: cannot write " << log_.fileName() << '\n';
            return 2;
        }
        if (!applySetup(setupFields))
            return 2;
        write({{"event", "memory"}, {"at", "start"}, {"rss_kb", residentKb()}});
        int doneCount = 0;
        int failedCount = 0;
        // A run started again goes on where the last one stopped: the pauses before that are over.
        int resumeLine = 0;
        // The resume point is the highest line that finished or began in the journal; pauses
        // before it are skipped, while unfinished steps before it still run.
        for (int line : std::as_const(finished_))
            resumeLine = qMax(resumeLine, line);
        for (auto begun = begun_.cbegin(); begun != begun_.cend(); ++begun)
            resumeLine = qMax(resumeLine, begun.key());
        for (const ClinicStep& step : std::as_const(steps)) {
            if (finished_.contains(step.line) || (step.action == QStringLiteral("pause") && step.line < resumeLine))
                continue;
            const bool ok = runStep(step);
            ok ? ++doneCount : ++failedCount;
            // Pauses are not counted, and the warm memory record is written only when the count
            // reaches warmUpSteps_ exactly, so at most once per run.
            if (step.action != QStringLiteral("pause") && ++stepsRun_ == warmUpSteps_)
                write({{"event", "memory"}, {"at", "warm"}, {"rss_kb", residentKb()}});
        }
        write({{"event", "memory"}, {"at", "end"}, {"rss_kb", residentKb()}});
        write({{"event", "end"}, {"done", doneCount}, {"failed", failedCount}});
        return failedCount == 0 ? 0 : 1;
    }

private:

    void readJournal()
    {
        if (!log_.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& raw : log_.readAll().split('\n')) {
            const QJsonObject line = QJsonDocument::fromJson(raw).object();
            const int step = line.value(QStringLiteral("line")).toInt();
            const QString state = line.value(QStringLiteral("state")).toString();
            if (state == QStringLiteral("begin"))
                begun_.insert(step, line.value(QStringLiteral("audit")).toInt());
            else if (state == QStringLiteral("done") || state == QStringLiteral("failed"))
                finished_.insert(step);
        }
        log_.close();
    }

    // Each record is stamped with the process name, pid and time and flushed at once, so a run
    // that is killed leaves every record written so far.
    void write(QJsonObject line)
    {
        line.insert(QStringLiteral("process"), process_);
        line.insert(QStringLiteral("pid"), qint64(QCoreApplication::applicationPid()));
        line.insert(QStringLiteral("t"), nowMs());
        log_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        log_.flush();
    }

    // Only fields whose value differs from the current setting are saved, so an unchanged script
    // saves nothing.
    bool applySetup(const QList<SetupField>& fields)
    {
        QList<SetupField> changed;
        for (const SetupField& field : fields) {
            if (workstation_.Setup(field.code) != field.value)
                changed.append(field);
        }
        if (!changed.isEmpty() && !saveSetupFields(workstation_, changed)) {
            err_ << "ortivue: the clinic script's settings were not saved: " << asker_.takeTexts() << '\n';
            return false;
        }
        return true;
    }

    // The patient's audit lines of `word` from line `from` on; false when the register does not answer.
    bool auditSince(const QString& chartNo, int from, const QString& word, QStringList& keys, int* total = nullptr)
    {
        PictureHistory history = PictureHistory::of(workstation_);
        QList<AuditItem> items;
        QString problem;
        if (!HistoryQueries::auditOf(history, chartNo, items, problem))
            return false;
        if (total)
            *total = int(items.size());
        keys.clear();
        // Lines before `from` are ignored, so only audit lines added since the step's recorded
        // baseline are counted; `total` is the whole count, used to set that baseline.
        for (qsizetype i = from; i < items.size(); ++i) {
            if (items.at(i).action == word)
                keys << items.at(i).pictureKey;
        }
        return true;
    }

    // `remaining` only changes the "file" action, which then files just the frames still missing;
    // an unrecognised action always fails with "unknown action".
    ClinicActionResult perform(const ClinicStep& step, int remaining)
    {
        const QString& a = step.action;
        if (a == QStringLiteral("file"))
            return actions_.takeAndFile(step, remaining);
        if (a == QStringLiteral("refile"))
            return actions_.refileWithMemo(step);
        if (a == QStringLiteral("title"))
            return actions_.attachTitle(step);
        if (a == QStringLiteral("effect"))
            return actions_.boardEffect(step);
        if (a == QStringLiteral("report"))
            return actions_.printReport(step);
        if (a == QStringLiteral("send"))
            return actions_.sendToArchive(step);
        if (a == QStringLiteral("delete"))
            return actions_.deleteLast(step);
        if (a == QStringLiteral("restore"))
            return actions_.restoreLast(step);
        if (a == QStringLiteral("person"))
            return actions_.addPerson(step);
        ClinicActionResult unknown;
        unknown.reason = QStringLiteral("unknown action");
        return unknown;
    }

    // Two workstations adding the same new patient: each waits for the agreed moment.
    static void waitForMoment(const ClinicStep& step)
    {
        // Only "person" steps wait, until the epoch milliseconds in their third word, sleeping at
        // most 50 ms at a time; a past or missing moment means no wait.
        const qint64 at = step.action == QStringLiteral("person") ? step.arg(2).toLongLong() : 0;
        while (at > nowMs())
            QThread::msleep(quint64(qMin<qint64>(at - nowMs(), 50)));
    }

    // The register's tables and the patient table, made on purpose before the day starts.
    bool createTables()
    {
        DbEngine engine;
        DbError error;
        const Class_Setup& setup = workstation_.currentSetup();
        // The patient table is created only after the register tables succeed, and the first
        // error's text is reported.
        if (engine.create(setup.Path_ChartGrp(), DbTables::Register, error)
            && engine.create(setup.Path_Person(), DbTables::Patients, error))
            return true;
        err_ << "ortivue: " << error.text << '\n';
        return false;
    }

    void listen(const ClinicStep& step)
    {
        RegisterChanges& changes = workstation_.registerChanges();
        QObject::connect(&changes, &RegisterChanges::picturesChanged, [this](const QString& chartNo) {
            write({{"event", "notice"}, {"chart", chartNo}});
        });
        QObject::connect(&changes, &RegisterChanges::listeningStarted,
                         [this] { write({{"event", "listening"}}); });
        QEventLoop loop;
        // Listening lasts the number of seconds in the first step word unless the stop file
        // appears first, checked every 200 ms.
        QTimer::singleShot(step.arg(0).toInt() * 1000, &loop, &QEventLoop::quit);
        // The driver ends listening early by leaving a file named after the script's log.
        QTimer stopWatch;
        QObject::connect(&stopWatch, &QTimer::timeout, &loop, [this, &loop] {
            if (QFile::exists(log_.fileName() + QStringLiteral(".stop")))
                loop.quit();
        });
        stopWatch.start(200);
        loop.exec();
    }

    bool runStep(const ClinicStep& step)
    {
        const QString chartNo = step.arg(0);
        const QString word = auditWordOf(step.action);
        QJsonObject identity{{"line", step.line}, {"action", step.action}, {"chart", chartNo}};
        // These two steps write a done record without a begin record; a failed table creation
        // writes nothing, so a restarted run tries it again.
        if (step.action == QStringLiteral("listen") || step.action == QStringLiteral("create-tables")) {
            if (step.action == QStringLiteral("listen"))
                listen(step);
            else if (!createTables())
                return false;
            QJsonObject done = identity;
            done.insert(QStringLiteral("state"), QStringLiteral("done"));
            write(done);
            return true;
        }
        if (step.action == QStringLiteral("pause")) {
            // A pause sleeps for the first step word in milliseconds, negative values giving no
            // sleep, and leaves no journal record.
            QThread::msleep(quint64(qMax(0, step.arg(0).toInt())));
            return true;
        }
        waitForMoment(step);
        QElapsedTimer clock;
        clock.start();
        const qint64 deadline = nowMs() + patienceMs_;
        const bool resumed = begun_.contains(step.line);
        // A resumed step keeps the baseline from its begin record, so audit lines written by the
        // earlier run count toward completion; -1 means not yet begun.
        int baseline = begun_.value(step.line, -1);
        int attempts = 0;
        QStringList keys;
        QString reason;
        qint64 attemptMs = 0;
        for (;;) {
            // What the register already holds of this action decides what is left to do.
            int remaining = 1;
            bool known = true;
            if (!word.isEmpty()) {
                int total = 0;
                // For example, a "file" step expecting 3 lines with baseline 40 that finds 2
                // matching lines since then has 1 remaining, and the next attempt files one frame.
                if (!auditSince(chartNo, qMax(0, baseline), word, keys, &total)) {
                    // Without the trail nothing is tried: it may be done already.
                    known = false;
                    reason = QStringLiteral("the register does not answer");
                } else {
                    // On first begin the baseline is the current total and the keys are cleared,
                    // since lines before the baseline must not count for this step.
                    if (baseline < 0) {
                        baseline = total;
                        keys.clear();
                        QJsonObject begin = identity;
                        begin.insert(QStringLiteral("state"), QStringLiteral("begin"));
                        begin.insert(QStringLiteral("audit"), baseline);
                        write(begin);
                    }
                    remaining = auditLinesExpected(step) - int(keys.size());
                    if (remaining <= 0)
                        break;
                }
            } else if (baseline < 0) {
                // An action without an audit word keeps baseline 0 in the journal, so a resumed
                // run does not write another begin record for it.
                baseline = 0;
                QJsonObject begin = identity;
                begin.insert(QStringLiteral("state"), QStringLiteral("begin"));
                write(begin);
            }
            if (known && baseline >= 0) {
                ++attempts;
                QElapsedTimer attempt;
                attempt.start();
                const ClinicActionResult result = perform(step, remaining);
                attemptMs = attempt.elapsed();
                // Without an audit word, a successful result is the only proof of completion, and
                // its keys are kept.
                if (result.ok && word.isEmpty()) {
                    keys = result.keys;
                    break;
                }
                // Done only once its audit lines are there: checked at the top of the loop.
                if (!result.ok)
                    reason = result.reason;
                // A successful audited attempt loops straight back, without sleeping, to count its
                // audit lines; a failed one or a register that does not answer waits 500 ms before
                // trying again.
                if (result.ok && nowMs() <= deadline)
                    continue;
            }
            // The patience deadline is only checked here, so an attempt already started is never
            // cut short; the last failure reason goes into the failed record.
            if (nowMs() > deadline) {
                QJsonObject failed = identity;
                failed.insert(QStringLiteral("state"), QStringLiteral("failed"));
                failed.insert(QStringLiteral("reason"), reason);
                failed.insert(QStringLiteral("attempts"), attempts);
                failed.insert(QStringLiteral("ms"), clock.elapsed());
                write(failed);
                return false;
            }
            QThread::msleep(500);
        }
        QJsonObject done = identity;
        done.insert(QStringLiteral("state"), QStringLiteral("done"));
        done.insert(QStringLiteral("keys"), QJsonArray::fromStringList(keys));
        done.insert(QStringLiteral("ms"), clock.elapsed());
        done.insert(QStringLiteral("attempt_ms"), attemptMs);
        done.insert(QStringLiteral("attempts"), attempts);
        done.insert(QStringLiteral("resumed"), resumed);
        if (!reason.isEmpty())
            done.insert(QStringLiteral("retried_after"), reason); // the last failure before it went through
        write(done);
        // Texts left over in the asker are dropped, so they do not become part of the next step's
        // failure reason.
        asker_.takeTexts();
        return true;
    }

    Workstation& workstation_;
    ScriptAsker& asker_;
    QTextStream& err_;
    ClinicActions actions_;
    QString process_;
    QFile log_;
    // Step line mapped to the audit count recorded when it began.
    QHash<int, int> begun_;
    // Step lines that ended as done or failed in an earlier run; they are skipped whatever their
    // outcome.
    QSet<int> finished_;
    // Two minutes by default, replaced by the script's "patience" directive.
    qint64 patienceMs_ = 120000;
    int stepsRun_ = 0;
    // The actions after which the memory of a warmed-up workstation is written down.
    int warmUpSteps_ = 10;
};

} // namespace

// Returns run()'s exit code: 0, 1 or 2 as described there.
int clinicScriptCommand(Workstation& workstation, ScriptAsker& asker, const QString& scriptFile, QTextStream& err)
{
    ClinicRun run(workstation, asker, err);
    return run.run(scriptFile);
}

} // namespace ortivue
