#include "context/assets/brotli_decompress.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tovra {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

// Input is fed, and output taken, in pieces of this size.
constexpr std::size_t kPiece = 4096;

// Makes room for `more` bytes. A stream does not say how large its file is, so when the buffer
// is full the final size is projected from the output made per input byte so far, with an
// eighth to spare, and the buffer grows to that (at least doubling). Most files then move at
// most once instead of through a series of doublings, each of which writes to fresh memory.
void make_room(std::vector<std::uint8_t>& out, std::size_t more, std::size_t stored,
               std::size_t consumed) {
    if (out.size() + more <= out.capacity()) {
        return;
    }
    std::size_t target = out.capacity() * 2;
    if (consumed > 0) {
        const double projected =
            static_cast<double>(out.size()) * static_cast<double>(stored) /
            static_cast<double>(consumed);
        const auto estimate = static_cast<std::size_t>(projected * 1.125);
        target = std::max(target, estimate);
    }
    out.reserve(std::max(target, out.size() + more));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli_stream(
    std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(stream.size());

    std::size_t fed = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = stream.data();
    for (;;) {
        if (available_in == 0 && fed < stream.size()) {
            next_in = stream.data() + fed;
            available_in = std::min(kPiece, stream.size() - fed);
            fed += available_in;
        }
        // The output is taken straight from the decoder's window rather than through a
        // buffer of our own: one copy fewer.
        std::size_t available_out = 0;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
        while (BrotliDecoderHasMoreOutput(decoder.get())) {
            std::size_t size = kPiece;
            const std::uint8_t* taken = BrotliDecoderTakeOutput(decoder.get(), &size);
            make_room(out, size, stream.size(), fed - available_in);
            out.insert(out.end(), taken, taken + size);
        }
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0 || fed != stream.size()) {
                    return std::nullopt;  // bytes after the end of the stream
                }
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (fed == stream.size()) {
                    return std::nullopt;  // the stream ends early
                }
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace tovra
