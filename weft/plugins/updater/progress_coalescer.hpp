#pragma once

// Download progress as the page hears it. The transport reports every write it gets, and a
// server sending one-byte records makes millions of them; each report the page hears costs a
// script evaluation on the main thread, so reports are gathered and sent at most once per
// kProgressBytes or kProgressInterval. The lengths sent always add up to what arrived.

#include <chrono>
#include <cstddef>
#include <functional>

namespace weft::plugins {

inline constexpr std::size_t kProgressBytes = std::size_t{64} << 10U;
inline constexpr std::chrono::milliseconds kProgressInterval{50};

class ProgressCoalescer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressCoalescer(std::function<void(std::size_t)> send,
                               std::function<Clock::time_point()> now = &Clock::now);

    // Counts `length` more bytes, and sends what has gathered once enough has, or enough time
    // has passed since the last send.
    void add(std::size_t length);

    // Sends whatever has gathered and not been sent yet, if anything.
    void flush();

  private:
    std::function<void(std::size_t)> send_;
    std::function<Clock::time_point()> now_;
    Clock::time_point last_send_;
    std::size_t pending_ = 0;
};

}  // namespace weft::plugins
