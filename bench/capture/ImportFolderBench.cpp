// A file of about 3 MB that another program writes into the watched import folder, from
// the start of its copy to the picture in a capture slot, against the copy alone; a burst of
// fifty such files, with the longest hold of the window's thread against the decode of one
// file alone; and a folder crowded with 10,000 waiting files when the window opens.
#include "capture/CaptureSlots.h"
#include "capture/ImportFolderWatch.h"
#include "capture/ImportSlotIntake.h"
#include "capture/UndoStack.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "sharedslots/SlotHolders.h"
#include "support/BenchMain.h"
#include "support/PhotoLikeFiles.h"
#include "support/StallProbe.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <limits>
#include <functional>

using namespace ortivue;
using ortivue::bench::StallProbe;

namespace {

QTemporaryDir* folder = nullptr;
QString source;
// A capture slot of the window as its holder shows it, in pixels.
const QSize kSlotSize(153, 117);

// The window's taker: files read and decoded on workers, placed on this thread.
ImportFolderWatch::Taker slotTaker(Workstation& workstation, CaptureSlots& captureSlots)
{
    return [&](const QString& path) { return readSlotImport(workstation, captureSlots, path, kSlotSize); };
}

class CountingHolders : public SlotHolders {
public:
    Picture picture(int slot) const override { return pictures_.at(size_t(slot)); }
    void setPicture(int slot, const Picture& picture) override
    {
        pictures_.at(size_t(slot)) = picture;
        if (picture.holdsPicture() && placed)
            placed();
    }
    void setHighlight(int, bool) override {}
    std::function<void()> placed;

private:
    std::array<Picture, 21> pictures_;
};

// A workstation of its own in `name` under the benchmark's folder, with capture slots whose
// holders count what is placed.
struct SlotStation {
    explicit SlotStation(const QString& name)
        : data(folder->filePath(name))
        , workstation((QDir().mkpath(data), data), asker)
        , captureSlots(workstation, holders, undo)
    {
    }
    QString data;
    ScriptedAsker asker;
    Workstation workstation;
    CountingHolders holders;
    UndoStack undo;
    CaptureSlots captureSlots;
};

// A photograph-like picture as a sensor's or camera's program writes it: shading, texture
// and noise, 4:2:0 at libjpeg quality 90, about 3 MB.
bool prepare()
{
    folder = new QTemporaryDir;
    source = folder->filePath(QStringLiteral("sensor.jpg"));
    if (!bench::writePhotoLikeFiles({source}))
        return false;
    const qint64 size = QFileInfo(source).size();
    if (size < 2'500'000 || size > 3'500'000)
        qWarning("the generated file has %lld bytes, not about 3 MB", size);
    return true;
}

bool copyInto(const QString& target)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {source, target});
    return cp.waitForFinished(30000) && cp.exitCode() == 0;
}

void BM_DroppedFileReachesSlot(benchmark::State& state)
{
    const QString inbox = folder->filePath(QStringLiteral("inbox"));
    QDir().mkpath(inbox);
    SlotStation station(QStringLiteral("station"));
    Workstation& workstation = station.workstation;
    CountingHolders& holders = station.holders;
    CaptureSlots& captureSlots = station.captureSlots;
    ImportFolderWatch watch(inbox, slotTaker(workstation, captureSlots));
    watch.setTaking(true);
    QEventLoop loop;
    holders.placed = [&loop] { loop.quit(); };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    int number = 0;
    for (auto _ : state) {
        if (!copyInto(inbox + QStringLiteral("/%1.jpg").arg(++number))) {
            state.SkipWithError("cp failed");
            break;
        }
        deadline.start(10000);
        if (loop.exec() != 0) {
            state.SkipWithError("the file never reached a slot");
            break;
        }
        state.PauseTiming();
        captureSlots.clearSlot(1);
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(QFileInfo(source).size());
}
BENCHMARK(BM_DroppedFileReachesSlot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The yardstick: the same copy by the same other program, nothing taking it.
void BM_CopyAlone(benchmark::State& state)
{
    const QString target = folder->filePath(QStringLiteral("copies"));
    QDir().mkpath(target);
    int number = 0;
    for (auto _ : state)
        if (!copyInto(target + QStringLiteral("/%1.jpg").arg(++number)))
            state.SkipWithError("cp failed");
}
BENCHMARK(BM_CopyAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The yardstick for a hold: the source file decoded as a file of the folder is, on this
// thread, fastest of five.
double decodeAloneMs()
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        Picture picture;
        if (loadPictureBytes(bytes, QStringLiteral("sensor.jpg"), picture) != 0)
            return 0;
        picture.viewImage(kSlotSize);
        best = std::min(best, clock.nsecsElapsed());
    }
    return double(best) / 1e6;
}

// Fifty pictures dropped at once by one copy: eight fill the capture slots, which are then
// filed away (emptied) for the next eight, until all fifty are in. Times the whole and
// notes the longest hold of the window's thread (passed and its own processor time) beside
// the decode of one file alone, and whether they came in the order written.
void BM_BurstOfFiftyLandsInOrder(benchmark::State& state)
{
    SlotStation station(QStringLiteral("burst-station"));
    Workstation& workstation = station.workstation;
    CountingHolders& holders = station.holders;
    CaptureSlots& captureSlots = station.captureSlots;
    int round = 0;
    qint64 longest = 0;
    double longestCpuMs = 0;
    qint64 longestFilingMs = 0;
    bool inOrder = true;
    const double decodeMs = decodeAloneMs();
    for (auto _ : state) {
        const QString inbox = folder->filePath(QStringLiteral("burst-inbox-%1").arg(++round));
        QDir().mkpath(inbox);
        ImportFolderWatch watch(inbox, slotTaker(workstation, captureSlots));
        watch.setTaking(true);
        QStringList movedNames;
        QObject::connect(&watch, &ImportFolderWatch::fileMoved, [&](const QString& moved, bool taken) {
            // Earlier rounds left the same names in imported/: this one's get " (2)" and so on.
            if (taken)
                movedNames << QFileInfo(moved).fileName().remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)")));
        });
        QEventLoop loop;
        int placed = 0;
        holders.placed = [&] {
            ++placed;
            // Once the slot's records are set too: a full window is filed away (emptied) for
            // the next pictures.
            QTimer::singleShot(0, [&] {
                if (placed >= 50) {
                    loop.quit();
                } else if (captureSlots.firstFreeCaptureSlot() == 0) {
                    QElapsedTimer filing;
                    filing.start();
                    for (int slot = 1; slot <= 8; ++slot)
                        captureSlots.clearSlot(slot);
                    watch.lookNow();
                    longestFilingMs = std::max(longestFilingMs, filing.elapsed());
                }
            });
        };
        QProcess copy;
        // One program writing fifty files one after another, as a sensor's export does.
        copy.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("for n in $(seq -w 1 50); do cp '%1' '%2'/$n.jpg; done").arg(source, inbox)});
        StallProbe probe;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        deadline.start(30000);
        if (loop.exec() != 0) {
            qWarning("placed %d, moved %lld", placed, qlonglong(movedNames.size()));
            state.SkipWithError("the fifty files did not all reach a slot");
            break;
        }
        copy.waitForFinished();
        longest = std::max(longest, probe.longestMs());
        longestCpuMs = std::max(longestCpuMs, probe.longestCpuMs());
        QStringList expected;
        for (int n = 1; n <= 50; ++n)
            expected << QStringLiteral("%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        if (movedNames != expected)
            qWarning("taken in the order %s", qPrintable(movedNames.join(u' ')));
        inOrder = inOrder && movedNames == expected;
        state.PauseTiming();
        for (int slot = 1; slot <= 8; ++slot)
            captureSlots.clearSlot(slot);
        state.ResumeTiming();
    }
    state.counters["longest_hold_ms"] = double(longest);
    state.counters["longest_hold_cpu_ms"] = longestCpuMs;
    state.counters["decode_alone_ms"] = decodeMs;
    state.counters["hold_per_decode"] = decodeMs > 0 ? double(longest) / decodeMs : 0;
    state.counters["longest_emptying_ms"] = double(longestFilingMs);
    state.counters["in_order"] = inOrder ? 1 : 0;
}
BENCHMARK(BM_BurstOfFiftyLandsInOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A folder that already holds 10,000 pictures when the window opens and every slot is taken:
// the first count of what waits, and the longest hold of the window's thread over a few
// seconds of looks.
void BM_TenThousandWaitingAtStart(benchmark::State& state)
{
    const QString inbox = folder->filePath(QStringLiteral("crowded-inbox"));
    if (!QFileInfo::exists(inbox)) {
        QDir().mkpath(inbox);
        QImage small(16, 16, QImage::Format_RGB888);
        small.fill(Qt::darkCyan);
        small.save(inbox + QStringLiteral("/00000.jpg"), "JPG");
        QProcess fill;
        fill.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                          QStringLiteral("cd '%1' && for n in $(seq -w 1 9999); do cp 00000.jpg $n.jpg; done")
                                              .arg(inbox)});
        fill.waitForFinished(600000);
    }
    SlotStation station(QStringLiteral("crowded-station"));
    Workstation& workstation = station.workstation;
    CaptureSlots& captureSlots = station.captureSlots;
    qint64 longest = 0;
    int counted = 0;
    for (auto _ : state) {
        StallProbe probe;
        QEventLoop loop;
        // No patient: every file waits and is only counted.
        ImportFolderWatch watch(inbox, slotTaker(workstation, captureSlots));
        QObject::connect(&watch, &ImportFolderWatch::waitingCounted, [&](int count) { counted = count; });
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        longest = std::max(longest, probe.longestMs());
    }
    state.counters["waiting"] = counted;
    state.counters["longest_hold_ms"] = double(longest);
}
BENCHMARK(BM_TenThousandWaitingAtStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const int code = bench::runBenchmarks<QGuiApplication>(argc, argv, prepare);
    delete folder;
    return code;
}
