// A file of about 3 MB that another program writes into the watched import folder, from
// the start of its copy to the picture in a capture slot, against the copy alone. The taking
// waits until the file stayed still across two looks, so most of the time is that wait.
#include "capture/CaptureSlots.h"
#include "capture/ImportFolderWatch.h"
#include "capture/ImportSlotIntake.h"
#include "capture/UndoStack.h"
#include "platform/ask/ScriptedAsker.h"
#include "sharedslots/SlotHolders.h"
#include "support/BenchMain.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>

using namespace ortivue;

namespace {

QTemporaryDir* folder = nullptr;
QString source;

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

// A photograph-like picture: a gradient under fine noise, saved at high quality, so the file
// is a few megabytes as a sensor's would be.
bool prepare()
{
    folder = new QTemporaryDir;
    source = folder->filePath(QStringLiteral("sensor.jpg"));
    QImage image(2400, 1800, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = uchar((x / 12 + y / 6) % 140 + int(random.bounded(116)));
    }
    if (!image.save(source, "JPG", 90))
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
    const QString data = folder->filePath(QStringLiteral("station"));
    const QString inbox = folder->filePath(QStringLiteral("inbox"));
    QDir().mkpath(data);
    QDir().mkpath(inbox);
    ScriptedAsker asker;
    Workstation workstation(data, asker);
    CountingHolders holders;
    UndoStack undo;
    CaptureSlots captureSlots(workstation, holders, undo);
    ImportFolderWatch watch(inbox,
                            [&](const QString& path) { return decideSlotImport(workstation, captureSlots, path); });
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

} // namespace

int main(int argc, char** argv)
{
    const int code = bench::runBenchmarks<QGuiApplication>(argc, argv, prepare);
    delete folder;
    return code;
}
