#pragma once
// What a fuzz target of a file reader defines and may call. The same entry point runs under
// libFuzzer (clang, OSR_BUILD_FUZZERS) and under the shared mutation driver (FuzzDriver.cpp),
// which CTest runs for a short while; osr_add_fuzz_target in cmake/OsrHelpers.cmake builds both.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A broken invariant: the input that caused it is kept in the crash folder (by libFuzzer or
// by the driver's abort handler).
[[noreturn]] inline void FuzzFail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
