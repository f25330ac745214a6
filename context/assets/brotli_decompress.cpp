#include "context/assets/brotli_decompress.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <span>

namespace tovra {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

// Input is fed, and output taken, in chunks of this size.
constexpr std::size_t kChunk = 4096;

// The length of the stream's first meta-block, read from the header bits (RFC 7932, sections
// 9.1 and 9.2); nothing for a stream that is empty, starts with metadata or is cut short in its
// header. Brotli writes a file of up to 16 MiB as one meta-block when it knows the size in
// advance, as the indexer's streams do, and then this is the size of the file. Only a hint for
// the buffer: the decoder still checks every bit.
std::optional<std::size_t> first_metablock_length(std::span<const std::uint8_t> stream) {
    std::size_t pos = 0;
    bool ok = true;
    auto bits = [&](unsigned count) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++pos) {
            if (pos / 8 >= stream.size()) {
                ok = false;
                return std::uint32_t{0};
            }
            value |= ((static_cast<std::uint32_t>(stream[pos / 8]) >> (pos % 8)) & 1U) << i;
        }
        return value;
    };
    if (bits(1) != 0 && bits(3) == 0) {
        bits(3);  // the rest of a seven-bit window code
    }
    if (bits(1) != 0 && bits(1) != 0) {
        return std::nullopt;  // ISLAST and ISLASTEMPTY: no data at all
    }
    const std::uint32_t nibbles = bits(2);
    if (nibbles == 3) {
        return std::nullopt;  // a metadata block
    }
    const std::uint32_t length_minus_one = bits(4 * (nibbles + 4));
    if (!ok) {
        return std::nullopt;
    }
    return std::size_t{length_minus_one} + 1;
}

// Makes room for `more` bytes once the buffer is full: straight to the first meta-block's
// length while the output is still inside it (for most files, one move to exactly the right
// size), and past it to the size projected from the output made per input byte so far, with
// an eighth to spare, at least doubling. Fewer and better-sized moves matter beyond the copies:
// glibc hands memory of a heap whose peak is far above its largest block back to the kernel,
// and the next lookup then takes a page fault for every page it writes.
void make_room(std::vector<std::uint8_t>& out, std::size_t more, std::size_t first_block,
               std::size_t stored, std::size_t consumed) {
    const std::size_t needed = out.size() + more;
    if (needed <= out.capacity()) {
        return;
    }
    std::size_t target = std::max(needed, out.capacity() * 2);
    if (first_block >= needed) {
        target = first_block;
    } else if (consumed > 0) {
        const double projected = static_cast<double>(out.size()) * static_cast<double>(stored) /
                                 static_cast<double>(consumed);
        target = std::max(target, static_cast<std::size_t>(projected * 1.125));
    }
    out.reserve(target);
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
    const std::size_t first_block = first_metablock_length(stream).value_or(0);

    std::size_t fed = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = stream.data();
    for (;;) {
        if (available_in == 0 && fed < stream.size()) {
            next_in = stream.data() + fed;
            available_in = std::min(kChunk, stream.size() - fed);
            fed += available_in;
        }
        // The output is taken straight from the decoder's window rather than through a
        // buffer of our own: one copy fewer.
        std::size_t available_out = 0;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
        while (BrotliDecoderHasMoreOutput(decoder.get())) {
            std::size_t size = kChunk;
            const std::uint8_t* taken = BrotliDecoderTakeOutput(decoder.get(), &size);
            make_room(out, size, first_block, stream.size(), fed - available_in);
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
