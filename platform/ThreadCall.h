#pragma once
// Runs work in another thread that runs an event loop and waits for it: for objects that may
// only be used in the thread that made them (a database connection of Qt SQL).

#include <functional>
#include <type_traits>

class QThread;

// In this thread when it is the one (or none is named); else in that thread, in the order
// the calls arrive there.
void RunInThread(QThread* thread, const std::function<void()>& work);

template <typename Work>
auto CallInThread(QThread* thread, Work work) -> std::invoke_result_t<Work>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        RunInThread(thread, work);
    } else {
        Result result{};
        RunInThread(thread, [&] { result = work(); });
        return result;
    }
}
