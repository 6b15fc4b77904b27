// Fifty photo-like files dropped at once into the watched import folder of a shown capture
// window: the longest hold of the window's thread while they are read, decoded, placed and
// painted, beside the decode of one such file alone, measured in the same run.
#include "capture/ImportFolderWatch.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/PhotoLikeFiles.h"
#include "support/StallProbe.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>
#include <memory>

using namespace ortivue;
using ortivue::bench::StallProbe;

namespace {

QTemporaryDir* folder = nullptr;
QString source;

bool prepare()
{
    folder = new QTemporaryDir;
    source = folder->filePath(QStringLiteral("sensor.jpg"));
    return bench::writePhotoLikeFiles({source});
}

// A workstation whose import folder is `inbox`, a current patient and its capture window,
// shown and exposed.
struct ImportWindowStation {
    QTemporaryDir data;
    ScriptedAsker asker;
    Workstation workstation{data.path(), asker};
    StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
    QSettings deviceSettings{data.filePath(QStringLiteral("device.ini")), QSettings::IniFormat};
    std::unique_ptr<frmCaptureOnly> window;

    explicit ImportWindowStation(const QString& inbox)
    {
        QDir().mkpath(data.filePath(QStringLiteral("ini")));
        {
            QSettings settings(data.filePath(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ImportFolder/Path"), inbox);
        }
        window = std::make_unique<frmCaptureOnly>(workstation, devices, deviceSettings, frmCaptureOnly::Links{});
        bench::showExposed(*window);
        choosePatient();
    }
    void choosePatient()
    {
        workstation.capture.Cur_ChtNo = QStringLiteral("1234");
        workstation.capture.Cur_Name = QStringLiteral("김하나");
    }
};

// The yardstick for a hold: one file read and decoded as the import folder does for a slot
// of the window, on this thread, fastest of five.
double decodeAloneMs(QSize slotSize)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        Picture picture;
        if (loadPictureBytes(file.readAll(), QStringLiteral("sensor.jpg"), picture) != 0)
            return 0;
        picture.viewImage(slotSize);
        best = std::min(best, clock.nsecsElapsed());
    }
    return double(best) / 1e6;
}

// Eight files fill the capture slots, which are then filed away (emptied) for the next
// eight, until all fifty are in; every placed picture is painted in its slot.
void BM_BurstIntoCaptureWindow(benchmark::State& state)
{
    int round = 0;
    qint64 longest = 0;
    double longestCpuMs = 0;
    qint64 longestEmptyingMs = 0;
    double decodeMs = 0;
    bool inOrder = true;
    for (auto _ : state) {
        // A folder of its own each round: imported/ beside the inbox starts empty.
        const QString inbox = folder->filePath(QStringLiteral("round-%1/inbox").arg(++round));
        QDir().mkpath(inbox);
        ImportWindowStation station(inbox);
        frmCaptureOnly& window = *station.window;
        ImportFolderWatch* watch = window.importWatch();
        if (!watch) {
            state.SkipWithError("the window watches no import folder");
            break;
        }
        decodeMs = decodeAloneMs(window.slotViewSize());
        QEventLoop loop;
        QStringList taken;
        QObject::connect(watch, &ImportFolderWatch::fileMoved, &loop, [&](const QString& moved, bool wasTaken) {
            if (!wasTaken)
                return;
            taken << QFileInfo(moved).fileName();
            // Once the slot is set and painted: a full window is filed away for the next.
            QTimer::singleShot(0, &loop, [&] {
                if (taken.size() >= 50) {
                    loop.quit();
                } else if (window.slotPicture(8).holdsPicture()) {
                    QElapsedTimer emptying;
                    emptying.start();
                    window.Form_Clear2();
                    station.choosePatient();
                    watch->lookNow();
                    longestEmptyingMs = std::max(longestEmptyingMs, emptying.elapsed());
                }
            });
        });
        QProcess copy;
        copy.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("for n in $(seq -w 1 50); do cp '%1' '%2'/$n.jpg; done").arg(source, inbox)});
        StallProbe probe;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        deadline.start(60000);
        if (loop.exec() != 0) {
            qWarning("taken %lld", qlonglong(taken.size()));
            state.SkipWithError("the fifty files did not all reach a slot");
            break;
        }
        copy.waitForFinished();
        longest = std::max(longest, probe.longestMs());
        longestCpuMs = std::max(longestCpuMs, probe.longestCpuMs());
        QStringList expected;
        for (int n = 1; n <= 50; ++n)
            expected << QStringLiteral("%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        inOrder = inOrder && taken == expected;
    }
    state.counters["longest_hold_ms"] = double(longest);
    state.counters["longest_hold_cpu_ms"] = longestCpuMs;
    state.counters["decode_alone_ms"] = decodeMs;
    state.counters["hold_per_decode"] = decodeMs > 0 ? double(longest) / decodeMs : 0;
    state.counters["longest_emptying_ms"] = double(longestEmptyingMs);
    state.counters["in_order"] = inOrder ? 1 : 0;
}
BENCHMARK(BM_BurstIntoCaptureWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// What placing costs the window's thread for a picture that comes as full pixels (a PNG,
// BMP or DICOM file from a sensor): its slot is set and painted, the view scaled from the
// full pixels there. Two pictures take turns so no view is reused.
void BM_PlaceFullPixelsIntoSlot(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    ImportWindowStation station(folder->filePath(QStringLiteral("no-inbox")));
    frmCaptureOnly& window = *station.window;
    const Picture pictures[2] = {Picture(bench::photoLikeFrame(0, size)), Picture(bench::photoLikeFrame(1, size))};
    int turn = 0;
    for (auto _ : state) {
        window.setSlotPicture(1, pictures[++turn % 2]);
        window.Capture_Lead(1)->repaint();
    }
}
BENCHMARK(BM_PlaceFullPixelsIntoSlot)->Args({4000, 3000})->Args({1500, 1200})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int code = bench::runBenchmarks<QApplication>(argc, argv, prepare);
    delete folder;
    return code;
}
