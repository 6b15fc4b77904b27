#pragma once

#include <QByteArray>
#include <benchmark/benchmark.h>

#include <functional>

namespace ortivue::bench {

// Every benchmark runs under the offscreen platform unless told otherwise, with the
// application object its code needs (QCoreApplication, QGuiApplication, or QApplication for
// widgets). `prepare` makes generated data once before the runs; false ends with 1.
template <class Application> int runBenchmarks(int argc, char** argv, const std::function<bool()>& prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare && !prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ortivue::bench
