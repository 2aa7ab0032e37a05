#pragma once
// What a fuzz target of a file reader defines and may call. The same entry point runs under
// libFuzzer (clang, OSR_BUILD_FUZZERS) and under the shared mutation driver (FuzzDriver.cpp),
// which CTest runs for a short while; osr_add_fuzz_target in cmake/OsrHelpers.cmake builds both.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Notifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Answers every box with its default button and says nothing: a fuzz run shows thousands.
class CFuzzNotifier : public INotifier
{
public:
    int MessageBox(const QString&, const QString&, unsigned flags) override { return DefaultAnswer(flags); }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// A broken invariant: the input that caused it is kept in the crash folder (by libFuzzer or
// by the driver's abort handler).
[[noreturn]] inline void FuzzFail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// The input written to a scratch file of that name, for readers that open a path; the same
// file for every input of the process.
inline std::string FuzzInputFile(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path =
        std::string(folder && *folder ? folder : "/tmp") + "/osr_fuzz_" + std::to_string(getpid()) + "_" + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
