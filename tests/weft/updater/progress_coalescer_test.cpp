// Progress reports gathered before they reach the page: few sends for many small writes, and
// the lengths sent always add up to the bytes that arrived.

#include "weft/plugins/updater/progress_coalescer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <numeric>
#include <vector>

namespace weft::plugins {
namespace {

using namespace std::chrono_literals;

struct Recorder {
    std::vector<std::size_t> sent;
    ProgressCoalescer::Clock::time_point now{};
    ProgressCoalescer coalescer{[this](std::size_t length) { sent.push_back(length); },
                                [this] { return now; }};
    std::size_t total() const { return std::accumulate(sent.begin(), sent.end(), std::size_t{0}); }
};

TEST(ProgressCoalescer, OneByteWritesBecomeOneSendPer64KiB) {
    Recorder r;
    const std::size_t writes = 3 * kProgressBytes + 17;
    for (std::size_t i = 0; i < writes; ++i) {
        r.coalescer.add(1);
    }
    EXPECT_EQ(r.sent, (std::vector<std::size_t>{kProgressBytes, kProgressBytes, kProgressBytes}));
    r.coalescer.flush();
    EXPECT_EQ(r.sent.size(), 4U);
    EXPECT_EQ(r.sent.back(), 17U);
    EXPECT_EQ(r.total(), writes);
    // Nothing left: a second flush and empty writes send nothing.
    r.coalescer.flush();
    r.coalescer.add(0);
    r.now += 1s;
    r.coalescer.add(0);
    EXPECT_EQ(r.sent.size(), 4U);
}

TEST(ProgressCoalescer, ASlowDownloadIsReportedEvery50ms) {
    Recorder r;
    r.coalescer.add(10);
    r.now += kProgressInterval - 1ms;
    r.coalescer.add(10);
    EXPECT_TRUE(r.sent.empty());
    r.now += 1ms;
    r.coalescer.add(5);
    EXPECT_EQ(r.sent, (std::vector<std::size_t>{25}));
    // The interval counts from the last send.
    r.now += kProgressInterval - 1ms;
    r.coalescer.add(3);
    EXPECT_EQ(r.sent.size(), 1U);
    r.now += 1ms;
    r.coalescer.add(4);
    EXPECT_EQ(r.sent, (std::vector<std::size_t>{25, 7}));
    // One write larger than the threshold goes out whole.
    r.coalescer.add(kProgressBytes * 2);
    EXPECT_EQ(r.sent.back(), kProgressBytes * 2);
    EXPECT_EQ(r.total(), 32 + kProgressBytes * 2);
}

}  // namespace
}  // namespace weft::plugins
