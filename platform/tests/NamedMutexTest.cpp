/*
 * Tests the named mutex: a timed Lock fails while another object, or another thread on the same
 * object, holds the name. It succeeds after Unlock or after the holding process dies.
 */
#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "NamedMutex.h"

TEST(NamedMutex, SecondHolderTimesOutThenGetsItAfterRelease)
{
    CNamedMutex first("osr-test-mutex");
    CNamedMutex second("osr-test-mutex");
    ASSERT_TRUE(first.Lock(100));
    const auto start = std::chrono::steady_clock::now();
    // The failed wait must last at least its timeout rather than return at once.
    EXPECT_FALSE(second.Lock(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    first.Unlock();
    EXPECT_TRUE(second.Lock(50));
    second.Unlock();
}

TEST(NamedMutex, ThreadsSharingOneObjectAreHeldApart)
{
    CNamedMutex mutex("osr-test-mutex-threads");
    ASSERT_TRUE(mutex.Lock(100));
    bool otherGotIt = true;
    // Another thread on the same object must not get the lock this thread holds.
    std::thread other([&] { otherGotIt = mutex.Lock(30); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
}

TEST(NamedMutex, ADeadHolderFreesTheLock)
{
    // A process that takes the lock file and is killed while holding it.
    const QString lockFile = CNamedMutex::LockFolder() + "/osr-test-mutex-dead.lock";
    CNamedMutex mutex("osr-test-mutex-dead");
    QProcess holder;
    holder.start("python3", {"-c",
                             "import fcntl, sys, time\n"
                             "f = open(sys.argv[1], 'w')\n"
                             "fcntl.flock(f, fcntl.LOCK_EX)\n"
                             "print('held', flush=True)\n"
                             "time.sleep(30)\n",
                             lockFile});
    // Waits for the script's output, so the lock file is held before Lock is tried.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_FALSE(mutex.Lock(20));
    holder.kill();
    holder.waitForFinished();
    // Killing the holder frees its flock, so this longer wait succeeds.
    EXPECT_TRUE(mutex.Lock(2000));
    mutex.Unlock();
}
