#pragma once
// The memory a program's start fills (widgets, tables, images, the window's backing store),
// made ready in one step: page by page, first use of fresh memory costs a fault each, which
// on a virtual machine adds up to a good part of the start.

#include <cstddef>

// Grows the heap by the given size with its pages in place, keeps it when freed, and lets
// blocks below the size come from it rather than from mappings of their own. Call first
// thing in main(), before other threads run.
void ReserveStartHeap(std::size_t bytes);
