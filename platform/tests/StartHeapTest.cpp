#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "StartHeap.h"

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Blocks of the sizes a start allocates, an image and many small ones, each written once.
long FaultsOfFilling(std::size_t imageBytes)
{
    const long before = MinorFaults();
    std::vector<std::pair<void*, std::size_t>> blocks{{std::malloc(imageBytes), imageBytes}};
    for (int i = 0; i < 4000; ++i)
        blocks.emplace_back(std::malloc(256), 256);
    for (const auto& [block, size] : blocks)
        if (block)
            std::memset(block, 1, size);
    const long faults = MinorFaults() - before;
    for (const auto& block : blocks)
        std::free(block.first);
    return faults;
}

TEST(StartHeapTest, MemoryOfTheReservedSizeIsUsedWithoutAFaultPerPage)
{
    // A fault per 4 KiB page would be about 1,700 for these 7 MiB.
    ReserveStartHeap(8 * 1024 * 1024);
    EXPECT_LT(FaultsOfFilling(6 * 1024 * 1024), 100);
}

} // namespace
