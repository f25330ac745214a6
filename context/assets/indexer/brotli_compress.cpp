/*
 * Compresses a buffer into one Brotli stream with the streaming encoder, set to the caller's
 * quality and window. It feeds all input with FINISH and drains output through a 64 KiB buffer
 * until the encoder reports the stream complete. The encoder instance is freed on every return
 * path by the owning pointer.
 */
#include "context/assets/indexer/brotli_compress.hpp"

#include <brotli/encode.h>

#include <array>
#include <limits>
#include <memory>

namespace tovra::indexer {
namespace {

struct EncoderDeleter {
    void operator()(BrotliEncoderState* s) const noexcept { BrotliEncoderDestroyInstance(s); }
};

}  // namespace

weft::Result<std::vector<std::uint8_t>> compress_brotli(std::span<const std::uint8_t> data,
                                                        int quality, int window_bits) {
    // The streaming encoder, not BrotliEncoderCompress: the one-shot call writes a fixed
    // one-byte stream with a 16-bit window for empty input.
    std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!encoder) {
        return weft::fail("cannot create a Brotli encoder");
    }
    // The size hint is a 32-bit parameter, so larger inputs are clamped to its maximum.
    const auto hint = static_cast<std::uint32_t>(
        std::min<std::size_t>(data.size(), std::numeric_limits<std::uint32_t>::max()));
    if (!BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY,
                                   static_cast<std::uint32_t>(quality)) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN,
                                   static_cast<std::uint32_t>(window_bits)) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT, hint)) {
        return weft::fail("the Brotli encoder refused its parameters");
    }

    std::vector<std::uint8_t> out;
    // A starting guess of half the input plus 64 bytes; the vector grows past it if needed.
    out.reserve(data.size() / 2 + 64);
    std::size_t available_in = data.size();
    const std::uint8_t* next_in = data.data();
    std::array<std::uint8_t, 1 << 16> buffer{};
    // Each pass may fill the buffer before all input is consumed, so the loop repeats until the
    // encoder reports the stream complete.
    while (!BrotliEncoderIsFinished(encoder.get())) {
        std::size_t available_out = buffer.size();
        std::uint8_t* next_out = buffer.data();
        if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in,
                                         &next_in, &available_out, &next_out, nullptr)) {
            return weft::fail("Brotli compression failed");
        }
        // next_out has moved past the bytes written in this pass; only those are appended.
        out.insert(out.end(), buffer.data(), next_out);
    }
    return out;
}

}  // namespace tovra::indexer
