#include "context/assets/brotli_decompress.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tovra {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

// Input is fed, and output taken, in pieces of this size: the decoder never needs the whole
// file in a buffer of its own, and the output is appended straight from its window.
constexpr std::size_t kPiece = 4096;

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
        std::size_t available_out = 0;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
        while (BrotliDecoderHasMoreOutput(decoder.get())) {
            std::size_t size = kPiece;
            const std::uint8_t* piece = BrotliDecoderTakeOutput(decoder.get(), &size);
            out.insert(out.end(), piece, piece + size);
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
