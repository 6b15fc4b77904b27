// How long the capture button waits for a picture: a snap copies out the newest frame of
// the running camera, it never waits for the next one.
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "support/BenchMain.h"
#include "support/TestCameraSetup.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

struct LiveCamera {
    StandardDeviceRegistry registry{StandardDeviceRegistry::V4l2::Exclude};
    VideoControl control{registry};
    LiveCamera() { bench::startTestCamera(control, QStringLiteral("RGB24 1280x720")); }
};

void BM_Snap1280x720(benchmark::State& state)
{
    LiveCamera camera;
    for (auto _ : state) {
        Picture picture = camera.control.snapImage();
        benchmark::DoNotOptimize(picture);
        if (picture.width() != 1280)
            state.SkipWithError("no frame");
    }
}
BENCHMARK(BM_Snap1280x720)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SnapBurstOfEight1280x720(benchmark::State& state)
{
    LiveCamera camera;
    for (auto _ : state) {
        Picture held[8];
        for (auto& slot : held)
            slot = camera.control.snapImage();
        benchmark::DoNotOptimize(held);
    }
}
BENCHMARK(BM_SnapBurstOfEight1280x720)->Unit(benchmark::kMicrosecond)->UseRealTime();

// For scale: what a frame costs the camera to make, the work a snap does not wait for.
void BM_FrameInterval1280x720(benchmark::State& state)
{
    LiveCamera camera;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&camera.control, &VideoControl::frameReady, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
BENCHMARK(BM_FrameInterval1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
