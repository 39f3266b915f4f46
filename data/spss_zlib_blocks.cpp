// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/spss_zlib_blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <zlib.h>

namespace tarvodex::data {

namespace {

// SPSS, PSPP and ReadStat cut the bytecode into blocks of 0x3ff000 bytes (about 4 MB). A block is
// unpacked whole, so larger ones are refused beyond four times that.
constexpr std::int64_t kMostBlockSize = 4 * 0x3ff000;

// DEFLATE's densest code, a 258-byte copy in 2 bits, unpacks a byte to at most 1032.
constexpr std::uint64_t kMostDeflateRatio = 1032;

std::string BlockName(std::size_t b) {
    return "compressed block " + std::to_string(b + 1);
}

// The most bytes the bytecode of `cases` cases can take: a command byte and at most 8 bytes of
// value a slot, commands in groups of 8, then an end-of-data group; and a group of zero padding
// a block, where a writer pads each block to whole groups.
std::uint64_t MostBytecodeBytes(std::uint64_t cases, std::size_t caseSlots, std::size_t blocks) {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    if (caseSlots != 0 && cases > most / 16 / caseSlots)
        return most;
    const std::uint64_t slots = cases * caseSlots;
    return (slots + 7) / 8 * 8 + slots * 8 + 8 + 8 * static_cast<std::uint64_t>(blocks);
}

// Frees a stream's state whichever way unpacking ends.
class InflateStream {
public:
    InflateStream() = default;
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream() {
        if (started_)
            inflateEnd(&stream_);
    }
    // Raw DEFLATE: the zlib header and Adler-32 check around it are read here, so that each fault
    // gets its own message.
    bool Start() { return started_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    z_stream& operator*() { return stream_; }

private:
    z_stream stream_{};
    bool started_ = false;
};

// Appends what one block's zlib stream unpacks to to `out`, at most `most` bytes: a block that
// unpacks to more is refused as soon as zlib has made one byte more, so that it cannot fill
// memory. Returns what is wrong with the block, or an empty text.
std::string UnpackBlock(std::span<const unsigned char> block, std::vector<unsigned char>& out,
                        std::size_t most) {
    if (block.size() < 2)
        return "the compressed data end early";
    const unsigned method = block[0], flags = block[1];
    if ((method & 0x0f) != Z_DEFLATED || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0)
        return "a compressed block is not a zlib stream";
    if ((flags & 0x20) != 0)
        return "a compressed block needs a preset dictionary";
    // A block's sizes are 32-bit in the file's trailer and checked against its block size.
    if (block.size() > std::numeric_limits<uInt>::max() || most >= std::numeric_limits<uInt>::max())
        return "a compressed block is larger than can be unpacked at once";
    InflateStream inflater;
    if (!inflater.Start())
        return "there is not enough memory to unpack a compressed block";
    z_stream& stream = *inflater;
    const std::size_t start = out.size();
    out.resize(start + most + 1); // one byte of room more: where a block that says too little shows
    stream.next_in = const_cast<Bytef*>(block.data() + 2);
    stream.avail_in = static_cast<uInt>(block.size() - 2);
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(most + 1);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t unpacked = most + 1 - stream.avail_out;
    out.resize(start + unpacked);
    if (unpacked > most)
        return "a compressed block unpacks to more than it says";
    if (result == Z_BUF_ERROR)
        return "the compressed data end early";
    if (result == Z_MEM_ERROR)
        return "there is not enough memory to unpack a compressed block";
    if (result != Z_STREAM_END)
        return "a compressed block is damaged";
    if (stream.avail_in < 4)
        return "the compressed data end early";
    const unsigned char* check = stream.next_in;
    const uLong stored =
        (uLong{check[0]} << 24) | (uLong{check[1]} << 16) | (uLong{check[2]} << 8) | check[3];
    if (stored != adler32(adler32(0, Z_NULL, 0), out.data() + start, static_cast<uInt>(unpacked)))
        return "a compressed block fails its checksum";
    return {};
}

} // namespace

SpssZlibBlocks::SpssZlibBlocks(ByteReader& in, std::int64_t cases, std::size_t caseSlots,
                               const std::atomic<bool>* cancel)
    : in_(in), cancel_(cancel) {
    constexpr std::string_view what = "its compressed data's header";
    const std::size_t headerAt = in.Position();
    const std::int64_t headerOffset = in.I64(what);
    const std::int64_t trailerOffset = in.I64(what);
    const std::int64_t trailerLength = in.I64(what);
    if (headerOffset != static_cast<std::int64_t>(headerAt) ||
        trailerOffset < static_cast<std::int64_t>(in.Position()) ||
        static_cast<std::uint64_t>(trailerOffset) > in.Size() || trailerLength < 24)
        throw FileDamaged("its compressed data's header is damaged");
    in.Seek(static_cast<std::size_t>(trailerOffset), "its compressed data's trailer");
    constexpr std::string_view trailer = "its compressed data's trailer";
    in.I64(trailer); // the bias, negated
    in.I64(trailer);
    const std::int32_t blockSize = in.I32(trailer);
    const std::int32_t blocks = in.I32(trailer);
    if (blocks < 0 || trailerLength != 24 + static_cast<std::int64_t>(blocks) * 24 ||
        blockSize <= 0)
        throw FileDamaged("its compressed data's trailer is damaged");
    if (blockSize > kMostBlockSize)
        throw FileDamaged("its compressed data's block size, " + std::to_string(blockSize) +
                          " bytes, is more than the " + std::to_string(kMostBlockSize) +
                          " that are unpacked at a time");
    std::size_t end = headerAt + 24; // where the blocks may start: after the header
    for (std::int32_t b = 0; b < blocks; ++b) {
        const auto name = BlockName(static_cast<std::size_t>(b));
        in.I64(trailer); // where the block's bytes would start unpacked
        const std::int64_t offset = in.I64(trailer);
        const std::int32_t unpacked = in.I32(trailer);
        const std::int32_t packed = in.I32(trailer);
        if (offset < 0 || packed < 0 || unpacked < 0)
            throw FileDamaged("its compressed data's trailer is damaged");
        if (static_cast<std::uint64_t>(offset) < end)
            throw FileDamaged(name + (b == 0 ? " overlaps its compressed data's header"
                                             : " overlaps the block before it"));
        if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(packed) >
            static_cast<std::uint64_t>(trailerOffset))
            throw FileDamaged(name + " runs into its compressed data's trailer");
        if (unpacked > blockSize)
            throw FileDamaged(name + " claims " + std::to_string(unpacked) +
                              " bytes unpacked, more than the block size of " +
                              std::to_string(blockSize));
        if (static_cast<std::uint64_t>(unpacked) >
            static_cast<std::uint64_t>(packed) * kMostDeflateRatio)
            throw FileDamaged(name + " claims " + std::to_string(unpacked) +
                              " bytes unpacked, more than DEFLATE makes of its " +
                              std::to_string(packed) + " bytes");
        blocks_.push_back({static_cast<std::size_t>(offset), static_cast<std::size_t>(packed),
                           static_cast<std::size_t>(unpacked)});
        end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(packed);
        unpackedSize_ += static_cast<std::uint64_t>(unpacked);
    }
    if (cases >= 0) {
        const std::uint64_t most =
            MostBytecodeBytes(static_cast<std::uint64_t>(cases), caseSlots, blocks_.size());
        if (unpackedSize_ > most)
            throw FileDamaged("its compressed blocks claim " + std::to_string(unpackedSize_) +
                              " bytes unpacked where the " + std::to_string(cases) +
                              (cases == 1 ? " case its header announces takes"
                                          : " cases its header announces take") +
                              " up at most " + std::to_string(most));
    }
}

bool SpssZlibBlocks::Next(BytecodeGroup& group) {
    std::size_t have = 0;
    while (have < group.size()) {
        if (at_ == unpacked_.size()) {
            if (!UnpackNextBlock())
                break;
            continue;
        }
        const std::size_t count = std::min(group.size() - have, unpacked_.size() - at_);
        std::memcpy(group.data() + have, unpacked_.data() + at_, count);
        at_ += count;
        have += count;
    }
    if (have == group.size())
        return true;
    if (!std::all_of(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(have),
                     [](unsigned char b) { return b == 0; }))
        throw FileDamaged("it ends inside its compressed data");
    return false;
}

bool SpssZlibBlocks::UnpackNextBlock() {
    if (nextBlock_ == blocks_.size())
        return false;
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed))
        throw BlocksCancelled();
    const Block& block = blocks_[nextBlock_++];
    unpacked_.clear();
    at_ = 0;
    if (const std::string problem = UnpackBlock(
            in_.At(block.Offset, block.Packed, "a compressed block"), unpacked_, block.Unpacked);
        !problem.empty())
        throw FileDamaged(problem);
    if (unpacked_.size() != block.Unpacked)
        throw FileDamaged("a compressed block unpacks to less than it says");
    return true;
}

} // namespace tarvodex::data
