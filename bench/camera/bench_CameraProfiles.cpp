// Saving a camera profile and loading it back, as "Save Ini" then "Load Ini" do.
#include "camera/Module_W_IC.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/BenchMain.h"
#include "support/TestCameraSetup.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

struct Fixture {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    ScriptedAsker asker;
    StandardDeviceRegistry registry{StandardDeviceRegistry::V4l2::Exclude};
    VideoControl control{registry};
    Module_W_IC module{folder.path(), settings, asker};
    Fixture()
    {
        bench::useTestCamera(control);
        module.LoadPropertyIni(control, 0); // defaults with physical units in effect
        for (const VideoProperty p : kStandardProperties)
            control.setPropertyAuto(p, true);
    }
};

void BM_ProfileSave(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.module.SavePropertyIni(f.control, 1));
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

// Loading re-opens the device (the physical-units preparation) before it reads the file.
void BM_ProfileSaveLoadRoundTrip(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.module.SavePropertyIni(f.control, 1);
        f.module.LoadPropertyIni(f.control, 1);
    }
    if (!f.asker.questions().isEmpty())
        state.SkipWithError("the profile was refused");
}
BENCHMARK(BM_ProfileSaveLoadRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
