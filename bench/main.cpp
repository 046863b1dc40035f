// Benchmarks run inside a Qt application object, as the code they measure does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryFile>

int main(int argc, char* argv[])
{
    // Offscreen, a second screen at twice the density lets a view be measured at 2x as it paints on a
    // high-density display (its caches, glows and text at two pixels a point), not as a 1x picture
    // scaled up. The first screen, where every window opens, stays at 1x.
    QTemporaryFile screens;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(R"({"screens": [
            {"name": "1x", "x": 0, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96, "dpr": 1},
            {"name": "2x", "x": 3840, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 2}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
