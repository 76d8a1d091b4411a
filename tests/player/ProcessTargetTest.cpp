/*
 * Unit tests for the player's process helpers. parse_pid_text accepts surrounding whitespace and
 * one sign and rejects anything else, including values beyond 32 bits. signal_target refuses
 * non-positive ids, PID 1, out-of-range values, this process, its group and its own threads.
 * start_time_before backdates a session start by the running time and falls back to now when it
 * cannot.
 */
#include "player/ProcessTarget.h"

#include "player/SessionRestore.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vavu {
namespace {

TEST(PidText, ParsesTheEnginesPidFile) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Each case pairs the PID file text with the expected value; 2147483647, 2147483648 and
    // -2147483648 sit on the edges of a signed 32-bit value, and -1 and 0 still parse, so
    // signal_target is what must reject them.
    const Case cases[] = {{"1234", 1234},
                          {"1234\n", 1234},
                          {"  1234\n", 1234},
                          {"\t+42 \r\n", 42},
                          {"-1", -1},
                          {"0", 0},
                          {"abc", {}},
                          {"", {}},
                          {" \n", {}},
                          {"12 34", {}},
                          {"12abc", {}},
                          {"+-5", {}},
                          {"2147483647", INT32_MAX},
                          {"2147483648", {}},
                          {"-2147483648", INT32_MIN},
                          {"\xff\xfe", {}}};
    for (auto const& c : cases)
        EXPECT_EQ(parse_pid_text(c.text), c.value) << '"' << c.text << '"';
}

TEST(SignalTarget, OnlyOrdinaryProcessesQualify) {
    EXPECT_EQ(signal_target(1234), 1234);
    EXPECT_EQ(signal_target(INT32_MAX), INT32_MAX);
    // 1<<31 is one past INT32_MAX and 1<<40 is far beyond it, so ids that do not fit in 32 bits
    // are refused rather than narrowed.
    for (std::int64_t pid : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1},
                             std::int64_t{-1234}, std::int64_t{1} << 31, std::int64_t{1} << 40})
        EXPECT_EQ(signal_target(pid), std::nullopt) << pid;
    EXPECT_EQ(signal_target(getpid()), std::nullopt);
    EXPECT_EQ(signal_target(getpgrp()), std::nullopt);
}

TEST(SignalTarget, ThreadsOfThisProcessAreRefused) {
    // A thread id signals the whole process: a PID file naming one of our
    // worker threads must not make the program kill itself.
    std::promise<pid_t> started;
    std::promise<void> release;
    // `started` hands the worker's thread id back, and `release` keeps the worker blocked until
    // the check is done, so the id is still a live thread of this process when it is tested.
    std::thread worker([&] {
        started.set_value(gettid());
        release.get_future().wait();
    });
    pid_t tid = started.get_future().get();
    EXPECT_NE(tid, getpid());
    EXPECT_EQ(signal_target(tid), std::nullopt);
    release.set_value();
    worker.join();
}

TEST(SessionStartTime, ContinuesTheRunningTime) {
    auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(start_time_before(now, 0), now);
    // Ninety seconds of reported running time put the start exactly 90 s before `now`.
    EXPECT_EQ(now - start_time_before(now, 90), std::chrono::seconds(90));
    // Too far back to represent: the session counts from now.
    EXPECT_EQ(start_time_before(now, UINT64_MAX), now);
}

} // namespace
} // namespace vavu
