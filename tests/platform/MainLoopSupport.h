#pragma once
// Helpers of the thread, message and application tests: spinning the user-interface thread's
// loop while waiting, and counting the process's threads to catch a thread left running.
#include "fixtures/Waiting.h"
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <functional>
#include <thread>

// Spins the loop until Done holds or TimeoutMs passes; gives Done's last answer.
inline bool PumpUntil(const std::function<bool()> &Done, int TimeoutMs = zptest::WaitCeilingMs)
{
    return zptest::WaitUntil(Done, [] { Application->ProcessMessages(); }, TimeoutMs);
}

// Spins the loop for a while, whatever happens.
inline void PumpFor(int Milliseconds)
{
    PumpUntil([] { return false; }, Milliseconds);
}

inline int ProcessThreadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Fails a test that leaves a thread behind (a detached thread gets a moment to finish).
class NoThreadLeakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A sanitizer's own helper thread starts with the first thread: let it come first.
        static const bool Warm = [] {
            std::thread([] {}).join();
            return true;
        }();
        (void)Warm;
        FThreadsBefore = ProcessThreadCount();
    }
    void TearDown() override
    {
        zptest::WaitUntil([&] { return ProcessThreadCount() <= FThreadsBefore; });
        EXPECT_LE(ProcessThreadCount(), FThreadsBefore) << "a thread was left running";
    }

private:
    int FThreadsBefore = 0;
};
