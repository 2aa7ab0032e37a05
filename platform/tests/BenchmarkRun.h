#pragma once
// The end of a benchmark's main(), after its application object: the cases run with one
// fixture that is made once benchmark's arguments are read and that they reach through a
// pointer of their file.

#include <benchmark/benchmark.h>

template <typename Fixture>
int RunBenchmarksWith(int& argc, char** argv, Fixture*& shared)
{
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    shared = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    shared = nullptr;
    benchmark::Shutdown();
    return 0;
}
