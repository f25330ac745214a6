/*
 * Batches byte counts from add() and hands each batch to send_ once it reaches kProgressBytes or
 * the interval since the last send has passed; flush() sends the rest, and the interval first
 * counts from construction.
 */
#include "weft/plugins/updater/progress_coalescer.hpp"

#include <cstddef>
#include <functional>
#include <utility>

namespace weft::plugins {

ProgressCoalescer::ProgressCoalescer(std::function<void(std::size_t)> send,
                                     std::function<Clock::time_point()> now)
    : send_(std::move(send)), now_(std::move(now)), last_send_(now_()) {}

void ProgressCoalescer::add(std::size_t length) {
    pending_ += length;
    // With nothing gathered, add(0) never sends an empty report, even after the interval has
    // passed.
    if (pending_ == 0) {
        return;
    }
    if (pending_ >= kProgressBytes || now_() - last_send_ >= kProgressInterval) {
        flush();
    }
}

void ProgressCoalescer::flush() {
    if (pending_ == 0) {
        return;
    }
    const std::size_t length = pending_;
    pending_ = 0;
    last_send_ = now_();
    send_(length);
}

}  // namespace weft::plugins
