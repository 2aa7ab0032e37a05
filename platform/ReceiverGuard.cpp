/*
 * Stores the single keeper that CReceiverGuard::Run asks; it is atomic, so any thread may set or
 * read it.
 */
#include "ReceiverGuard.h"

#include <atomic>

namespace {
std::atomic<CReceiverKeeper*> g_keeper{nullptr};
} // namespace

void CReceiverGuard::SetKeeper(CReceiverKeeper* keeper)
{
    g_keeper = keeper;
}

CReceiverKeeper* CReceiverGuard::Keeper()
{
    return g_keeper.load();
}
