// The main() of core_benchmarks: an application object for Qt SQL and a registry folder of
// its own, so no "Path" value of the machine redirects the device database. Benchmark
// files of this folder only register their cases.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QTemporaryDir registry;
    qputenv("OSR_REGISTRY_ROOT", registry.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
