#include "StartHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void ReserveStartHeap(std::size_t bytes)
{
    // Large blocks (images) from the heap, and a freed top kept instead of given back.
    if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * bytes)) ||
        !mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * bytes)))
        return;
    void* block = std::malloc(bytes);
    if (!block)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (address + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (address + bytes) & ~(pageSize - 1);
    // One call for all pages; a kernel without it leaves them to fault in as before.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    std::free(block);
}
