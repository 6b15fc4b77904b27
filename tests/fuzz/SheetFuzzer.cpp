/*
 * Builds mutated variants of two valid sheets, writes each one to a single case file in the fuzz
 * folder and runs the printing executable on it as a separate process, sorting every result into
 * printed, refused or a failure. A seeded splitmix64 generator in next() drives every choice in
 * mutate() and run(), so one seed replays the same cases in the same order. makeSeeds() runs at
 * construction and also places the pictures, fifo and link that the hostile strings of
 * interestingString() name. runOnce() spawns, bounds and reaps the child, and run() judges its
 * Outcome against SheetFuzzLimits and keeps each failing sheet.
 */
#include "SheetFuzzer.h"

#include "platform/sheet/SheetFile.h"
#include "report/SampleSheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child inherits this process's environment as it is.
extern char** environ;

namespace ortivue::test {

namespace {

// Values that have broken loops, allocations and layouts before.
const char* const kNumbers[] = {"0",
                                "-1",
                                "1",
                                "2",
                                "3",
                                "255",
                                "256",
                                "257",
                                "409",
                                "1440",
                                "9999",
                                "10000",
                                "10001",
                                "32767",
                                "65535",
                                "100000",
                                "1000000",
                                "10000000",
                                "2147483647",
                                "-2147483648",
                                "2147483648",
                                "4294967296",
                                "1e308",
                                "-1e308",
                                "1e-308",
                                "0.5",
                                "-0.5",
                                "100000.5",
                                "9007199254740993"};

// Returns a quoted JSON string literal chosen by pick modulo 10, so any pick from next(1000) lands
// on one of ten kinds; pick 417, for example, gives case 7. Cases 3 to 6 name the files
// makeSeeds() puts in the case folder, while the others reach outside it, are empty, are very long
// or carry escaped control characters.
QByteArray interestingString(quint32 pick)
{
    switch (pick % 10) {
    case 0:
        return "\"\"";
    case 1:
        return "\"../left.jpg\"";
    case 2:
        return "\"/etc/passwd\"";
    case 3:
        return "\"left.jpg\"";
    case 4:
        return "\"left.png\"";
    case 5:
        return "\"fifo.jpg\"";
    case 6:
        return "\"link.jpg\"";
    // 15000 repeats of a five-byte word make a 75000-byte body between the quotes.
    case 7: {
        QByteArray words;
        for (int i = 0; i < 15000; ++i)
            words += "word ";
        return '"' + words + '"';
    }
    case 8:
        // Four syllables repeated 20000 times give 80000 non-ASCII characters in one string.
        return '"' + QByteArray("가나다라").repeated(20000) + '"';
    default:
        // The backslashes stay in the bytes, so the sheet holds JSON escape sequences for a NUL
        // and two newlines, not the raw characters.
        return "\"\\u0000\\n\\n\"";
    }
}

// Where one regex match lies, in bytes of the sheet text.
struct Token {
    qsizetype start;
    qsizetype length;
};

// Lists every match of pattern in text. Decoding as Latin-1 maps each byte to exactly one QChar,
// so the captured start and length are byte offsets that QByteArray::replace can use directly,
// even where the sheet holds multi-byte UTF-8.
QList<Token> tokens(const QByteArray& text, const QRegularExpression& pattern)
{
    QList<Token> found;
    auto it = pattern.globalMatch(QString::fromLatin1(text));
    while (it.hasNext()) {
        const auto match = it.next();
        found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

// What one child process did; run() reads the fields in a fixed order.
struct Outcome {
    bool started = false;
    // Stays -1 unless the child exited normally, as when a signal ended it.
    int exitCode = -1;
    int signal = 0;
    // Set when the deadline passed and the child was killed, which also leaves signal at SIGKILL.
    bool hung = false;
    double seconds = 0;
    qint64 residentBytes = 0;
    QByteArray errors;
};

// Starts the program with standard error in a file, and waits for it on a pidfd so
// a hang ends at the deadline without polling.
Outcome runOnce(const QString& binary, const QString& sheet, const QString& pdf, const QString& errors,
                const SheetFuzzLimits& limits)
{
    // On a failed spawn this is returned with started false and every other field at its default.
    Outcome outcome;
    const QByteArray program = QFile::encodeName(binary);
    const QByteArray sheetArg = QFile::encodeName(sheet);
    const QByteArray pdfArg = QFile::encodeName(pdf);
    // The QByteArrays above own these strings and must outlive the spawn.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--print-pdf"),
                    const_cast<char*>(sheetArg.constData()), const_cast<char*>(pdfArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 in the child is opened on the errors file, truncated so a case never reads the
    // message of the case before it.
    posix_spawn_file_actions_addopen(&actions, 2, QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Standard output is discarded; only standard error is judged.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    // posix_spawn takes the program as a path and does not search PATH, so binary must name the
    // file itself; a nonzero result is an error number.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return outcome;
    outcome.started = true;
    // The pidfd becomes readable when the child ends, so poll() waits at most limits.timeoutMs and
    // returns 0 only on timeout.
    const int watch = int(::syscall(SYS_pidfd_open, pid, 0));
    pollfd exited{watch, POLLIN, 0};
    // After the kill, wait4 below still reaps the child, so its status and resource use are read
    // in every case.
    if (watch >= 0 && ::poll(&exited, 1, limits.timeoutMs) == 0) {
        outcome.hung = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    // wait4 fills usage for the reaped child only; the loop restarts the call only when a signal
    // interrupts it.
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (watch >= 0)
        ::close(watch);
    // The time includes killing and reaping a hung child, so it can exceed the timeout slightly.
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    // On Linux ru_maxrss is in kilobytes, so 614400 becomes 629145600 bytes, exactly the 600 MB
    // limit.
    outcome.residentBytes = qint64(usage.ru_maxrss) * 1024;
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    // Up to 4000 bytes of standard error are kept, enough for run() to find the refusal prefix and
    // quote the start of a message.
    QFile log(errors);
    if (log.open(QIODevice::ReadOnly))
        outcome.errors = log.read(4000);
    return outcome;
}

} // namespace

// Seed 0 gives state 1, seed 23 gives 23 times the increment plus 1, modulo 2^64; folder_ is set
// before makeSeeds() uses it.
SheetFuzzer::SheetFuzzer(QString binary, QString folder, quint32 seed)
    : binary_(std::move(binary))
    , folder_(std::move(folder))
    , state_(seed * 0x9E3779B97F4A7C15ULL + 1)
{
    makeSeeds();
}

// Adds the splitmix64 increment to state_, mixes the sum into a 64-bit value and reduces it modulo
// bound, so the result lies in [0, bound) and bound 0 gives 0 while still consuming a step. Each
// call advances the state once, so the cases depend on the order and number of calls.
quint32 SheetFuzzer::next(quint32 bound)
{
    // splitmix64: the same cases for the same seed on every machine.
    quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return bound == 0 ? 0 : quint32(z % bound);
}

// The first seed is a report sheet saved by SheetFile and read back from disk; if it cannot be
// read back, only the hand-written seed is added and the test's check for two seeds fails.
void SheetFuzzer::makeSeeds()
{
    const QDir dir(folder_);
    // Pictures a hand-made sheet may name beside itself, and the hostile kinds of name.
    sampleCameraPicture({64, 48}, 1).image().save(dir.filePath(QStringLiteral("left.jpg")), "JPG");
    sampleCameraPicture({40, 30}, 2).image().save(dir.filePath(QStringLiteral("left.png")), "PNG");
    ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.jpg"))).constData(), 0600);
    // The link points at left.jpg by its full path inside the same folder.
    QFile::link(dir.filePath(QStringLiteral("left.jpg")), dir.filePath(QStringLiteral("link.jpg")));

    // Four sample pictures go into the report sheet, so this seed carries picture data written by
    // SheetFile itself.
    const QString report = dir.filePath(QStringLiteral("seed-report.sheet"));
    QList<Picture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.append(sampleCameraPicture({48, 36}, i));
    Sheet sheet = sampleReportSheet(pictures);
    SheetFile::save(sheet, report);
    QFile file(report);
    if (file.open(QIODevice::ReadOnly))
        seeds_.append(file.readAll());
    // Written by hand, this seed names left.jpg and left.png as files beside the sheet, so its
    // picture cells depend on the files made above being in the case folder when the binary runs.
    seeds_.append(R"({"format":"ortivue-sheet","version":1,"maxCols":4,"maxRows":6,
 "defaultFont":{"name":"굴림체","size":10},"colWidths":{"1":12,"2":30},"rowHeights":{"2":120},
 "blockMode":true,"block":{"col":1,"row":1,"col2":3,"row2":4},
 "print":{"colHeaders":true,"rowHeaders":true,"border":true,"gridLines":true,"shadows":true,"color":true,
          "dataCellsOnly":false,"range":0,"pageFrom":1,"pageTo":1,"marginLeft":720,"marginRight":720,
          "marginTop":720,"marginBottom":720,"orientation":1},
 "cells":[{"row":1,"col":1,"text":"환자 10023 홍길동","font":"굴림체","size":14,"bold":true,"align":"center"},
          {"row":2,"col":2,"picture":{"file":"left.jpg"}},{"row":2,"col":3,"picture":{"file":"left.png"}},
          {"row":3,"col":1,"text":"상악 전치부 치석 제거 후 경과 관찰","shade":224,"border":true},
          {"row":6,"col":4,"text":"끝","align":"right","valign":"bottom"}]})");
}

// Applies one to three random edits to a copy of valid and records each applied edit in how, for
// example "number@57=-1 truncate@300". Each step re-scans the current text, so offsets refer to
// the text as earlier steps left it. A step whose token kind is absent is skipped, so how can be
// empty and the result equal to valid.
QByteArray SheetFuzzer::mutate(const QByteArray& valid, QString& how)
{
    // Also matches digits inside quoted text and keys, such as the 10023 in a cell's text, so
    // those can be swapped too.
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?"));
    static const QRegularExpression string(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    static const QRegularExpression truth(QStringLiteral("\\b(true|false)\\b"));
    QByteArray out = valid;
    const int steps = 1 + int(next(3));
    QStringList done;
    for (int step = 0; step < steps && !out.isEmpty(); ++step) {
        const quint32 kind = next(10);
        // Drawn on every step but used only by kinds 6 to 9; the loop condition keeps out
        // non-empty, so at is a valid index.
        const qsizetype at = next(quint32(out.size()));
        // kind is uniform over 0 to 9, so number swaps take three tenths of the steps and each
        // other kind one tenth.
        if (kind <= 2) { // a number swapped for one that has broken things before
            const QList<Token> found = tokens(out, number);
            if (found.isEmpty())
                continue;
            const Token t = found.at(next(quint32(found.size())));
            const char* value = kNumbers[next(std::size(kNumbers))];
            // The replacement can differ in length from the match, shifting every later byte; the
            // next step's re-scan keeps offsets right.
            out.replace(t.start, t.length, value);
            done << QStringLiteral("number@%1=%2").arg(t.start).arg(QLatin1String(value));
        } else if (kind == 3) { // a string swapped for a hostile one
            const QList<Token> found = tokens(out, string);
            if (found.isEmpty())
                continue;
            const Token t = found.at(next(quint32(found.size())));
            out.replace(t.start, t.length, interestingString(next(1000)));
            done << QStringLiteral("string@%1").arg(t.start);
        } else if (kind == 4) { // a switch turned
            const QList<Token> found = tokens(out, truth);
            if (found.isEmpty())
                continue;
            const Token t = found.at(next(quint32(found.size())));
            // Reads the token back from out to pick its opposite.
            out.replace(t.start, t.length, out.mid(t.start, t.length) == "true" ? "false" : "true");
            done << QStringLiteral("switch@%1").arg(t.start);
        } else if (kind == 5) { // damage inside an embedded picture
            // Searches from a random offset and falls back to the first match, so any embedded
            // picture can be hit. The key pattern includes one space after the colon, so only
            // pictures written in that layout are found.
            const qsizetype jpeg = out.indexOf("\"jpeg\": \"", next(quint32(out.size())));
            const qsizetype start = jpeg < 0 ? out.indexOf("\"jpeg\": \"") : jpeg;
            if (start < 0)
                continue;
            // Nine bytes skip the quoted key, colon, space and opening quote, so body is the first
            // byte of the encoded picture.
            const qsizetype body = start + 9;
            const qsizetype end = out.indexOf('"', body);
            // Pictures with eight or fewer bytes between the quotes are left alone.
            if (end <= body + 8)
                continue;
            // where lies in [body, end), inside the encoded data and never on the closing quote.
            const qsizetype where = body + next(quint32(end - body));
            if (next(2) == 0) {
                // Removes up to but not including the closing quote, so the JSON stays well formed
                // and only the picture data ends early.
                out.remove(where, end - where); // cut short
                done << QStringLiteral("picture cut@%1").arg(where);
            } else {
                // One of six base64 characters, so the text still looks like base64 while the
                // decoded bytes differ.
                out[where] = "AB/+9z"[next(6)];
                done << QStringLiteral("picture byte@%1").arg(where);
            }
        } else if (kind == 6) { // a byte changed
            // Any byte value, including ones that break UTF-8 or JSON syntax.
            out[at] = char(next(256));
            done << QStringLiteral("byte@%1").arg(at);
        } else if (kind == 7) { // cut short
            // May leave out empty, which ends the loop early.
            out.truncate(at);
            done << QStringLiteral("truncate@%1").arg(at);
        } else if (kind == 8) { // a span removed
            // size minus at is at least 1, so length lies in [1, min(64, size − at)] and never
            // runs past the end; for size 100 and at 95, length is 1 to 5.
            const qsizetype length = 1 + next(quint32(qMin<qsizetype>(64, out.size() - at)));
            out.remove(at, length);
            done << QStringLiteral("remove@%1+%2").arg(at).arg(length);
        } else { // a span repeated
            // The copy is inserted at the same offset, doubling the span in place and adding up to
            // 256 bytes.
            const qsizetype length = 1 + next(quint32(qMin<qsizetype>(256, out.size() - at)));
            out.insert(at, out.mid(at, length));
            done << QStringLiteral("repeat@%1+%2").arg(at).arg(length);
        }
    }
    how = done.join(QLatin1Char(' '));
    return out;
}

// Cases that cannot be written are listed as failures but not counted in report.cases. The three
// case files are reused each round, so only a failing sheet survives under its own name.
SheetFuzzReport SheetFuzzer::run(int cases, const SheetFuzzLimits& limits)
{
    SheetFuzzReport report;
    const QDir dir(folder_);
    const QString sheet = dir.filePath(QStringLiteral("case.sheet"));
    const QString pdf = dir.filePath(QStringLiteral("case.pdf"));
    const QString errors = dir.filePath(QStringLiteral("case.err"));
    for (int i = 0; i < cases; ++i) {
        QString how;
        // The seed choice draws from the same generator just before the mutation's draws, so the
        // sequence for one seed is fixed.
        const QByteArray mutated = mutate(seeds_.at(next(quint32(seeds_.size()))), how);
        QFile file(sheet);
        // A short write also fails, since a partial sheet would differ from the one described in
        // how.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(mutated) != mutated.size()) {
            report.failures << QStringLiteral("case %1: cannot write the sheet").arg(i);
            continue;
        }
        file.close();
        // Without this a PDF left by an earlier case could count as printed, or spoil a refusal.
        QFile::remove(pdf);
        const Outcome outcome = runOnce(binary_, sheet, pdf, errors, limits);
        ++report.cases;
        // Slowest time and largest memory are taken over all counted cases, failed ones included.
        report.slowestSeconds = qMax(report.slowestSeconds, outcome.seconds);
        report.largestResidentBytes = qMax(report.largestResidentBytes, outcome.residentBytes);
        QString fault;
        // The first matching check decides. Hung comes before signal because a hung child was
        // killed with SIGKILL, and memory comes before success, so a run that printed while over
        // the limit still fails. A refusal needs exit code 1, the "ortivue: " prefix and no PDF;
        // the timeout is shown in whole seconds, so 10000 ms reads as 10 s.
        if (!outcome.started)
            fault = QStringLiteral("%1 could not be started").arg(binary_);
        else if (outcome.hung)
            fault = QStringLiteral("no end within %1 s").arg(limits.timeoutMs / 1000);
        else if (outcome.signal != 0)
            fault = QStringLiteral("ended by signal %1").arg(outcome.signal);
        else if (outcome.residentBytes > limits.maxResidentBytes)
            fault = QStringLiteral("%1 MB resident").arg(outcome.residentBytes >> 20);
        else if (outcome.exitCode == 0 && QFile(pdf).size() > 0)
            ++report.printed;
        else if (outcome.exitCode == 1 && outcome.errors.contains("ortivue: ") && !QFile::exists(pdf))
            ++report.refused;
        else
            fault = QStringLiteral("exit %1 without a PDF or a message: %2")
                        .arg(outcome.exitCode)
                        .arg(QString::fromUtf8(outcome.errors.left(300)));
        // The sheet is copied to failed-<case>.sheet and logged with its mutation description, so
        // that file can be fed to the binary again.
        if (!fault.isEmpty()) {
            const QString kept = dir.filePath(QStringLiteral("failed-%1.sheet").arg(i));
            QFile::copy(sheet, kept);
            report.failures << QStringLiteral("%1 (%2): %3").arg(kept, how, fault);
        }
    }
    return report;
}

} // namespace ortivue::test
