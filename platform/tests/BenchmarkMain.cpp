// The main() of benchmarks that need nothing else: an application object (Qt SQL, serial
// ports) and a registry folder of its own, so no setting of the machine changes what is
// measured. Their files only register their cases.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Registry.h"

int main(int argc, char** argv)
{
    QTemporaryDir registry;
    qputenv("OSR_REGISTRY_ROOT", registry.path().toLocal8Bit());
    CRegistry::MoveMachineStore(registry.path() + "/machine");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
