// SPDX-License-Identifier: GPL-3.0-or-later
// DEFLATE as RFC 1951 describes it: stored, fixed-Huffman and dynamic-Huffman blocks; codes are
// decoded canonically, one bit at a time per code length (at most 15 steps a symbol), which is
// simple to check and fast enough for a data file's blocks.
#include "data/inflate.h"

#include <array>
#include <cstdint>

namespace tarvodex::data {

namespace {

constexpr int kMaxBits = 15;

class Damaged {
public:
    explicit Damaged(const char* what) : What(what) {}
    const char* What;
};

class BitInput {
public:
    explicit BitInput(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    int Bits(int count) {
        std::uint32_t value = buffer_;
        while (held_ < count) {
            if (position_ == bytes_.size())
                throw Damaged("the compressed data end early");
            value |= static_cast<std::uint32_t>(bytes_[position_++]) << held_;
            held_ += 8;
        }
        buffer_ = value >> count;
        held_ -= count;
        return static_cast<int>(value & ((1u << count) - 1));
    }

    // Stored blocks start at a byte: the rest of the current byte is dropped.
    void AlignToByte() {
        buffer_ = 0;
        held_ = 0;
    }
    std::span<const unsigned char> TakeBytes(std::size_t count) {
        if (count > bytes_.size() - position_)
            throw Damaged("the compressed data end early");
        const auto taken = bytes_.subspan(position_, count);
        position_ += count;
        return taken;
    }
    std::size_t Position() const { return position_; }

private:
    std::span<const unsigned char> bytes_;
    std::size_t position_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> Count{};
    std::array<std::uint16_t, 288> Symbol{};
};

// Refuses a code with more codes of a length than fit (over-subscribed); an incomplete code is
// allowed where DEFLATE allows it (a single distance code).
Huffman BuildHuffman(const std::uint8_t* lengths, int symbols) {
    Huffman code;
    for (int s = 0; s < symbols; ++s)
        ++code.Count[lengths[s]];
    int left = 1;
    for (int length = 1; length <= kMaxBits; ++length) {
        left = left * 2 - code.Count[length];
        if (left < 0)
            throw Damaged("a Huffman code is over-subscribed");
    }
    std::array<std::uint16_t, kMaxBits + 1> offsets{};
    for (int length = 1; length < kMaxBits; ++length)
        offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + code.Count[length]);
    for (int s = 0; s < symbols; ++s)
        if (lengths[s] != 0)
            code.Symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    return code;
}

int Decode(BitInput& in, const Huffman& code) {
    int value = 0, first = 0, index = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
        value |= in.Bits(1);
        const int count = code.Count[length];
        if (value - count < first)
            return code.Symbol[static_cast<std::size_t>(index + (value - first))];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    throw Damaged("a Huffman code is not complete");
}

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    Inflater(BitInput& in, std::vector<unsigned char>& out, std::size_t start, std::size_t most)
        : in_(in), out_(out), start_(start), most_(most) {}

    void Run() {
        bool last = false;
        while (!last) {
            last = in_.Bits(1) == 1;
            switch (in_.Bits(2)) {
            case 0:
                Stored();
                break;
            case 1:
                Fixed();
                break;
            case 2:
                Dynamic();
                break;
            default:
                throw Damaged("a compressed block has an unknown type");
            }
        }
    }

private:
    void Put(unsigned char byte) {
        if (out_.size() - start_ >= most_)
            throw Damaged("a compressed block unpacks to more than it says");
        out_.push_back(byte);
    }

    void Stored() {
        in_.AlignToByte();
        const auto header = in_.TakeBytes(4);
        const unsigned length = header[0] | (header[1] << 8);
        const unsigned complement = header[2] | (header[3] << 8);
        if ((length ^ 0xffffu) != complement)
            throw Damaged("a stored block's length is damaged");
        for (const unsigned char byte : in_.TakeBytes(length))
            Put(byte);
    }

    void Fixed() {
        static const auto codes = [] {
            std::array<std::uint8_t, 288 + 30> lengths{};
            for (int s = 0; s < 288; ++s)
                lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < 30; ++s)
                lengths[static_cast<std::size_t>(288 + s)] = 5;
            return std::array<Huffman, 2>{BuildHuffman(lengths.data(), 288),
                                          BuildHuffman(lengths.data() + 288, 30)};
        }();
        Codes(codes[0], codes[1]);
    }

    void Dynamic() {
        const int literals = in_.Bits(5) + 257;
        const int distances = in_.Bits(5) + 1;
        const int lengthCodes = in_.Bits(4) + 4;
        if (literals > 286 || distances > 30)
            throw Damaged("a compressed block has too many codes");
        static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> lengthLengths{};
        for (int i = 0; i < lengthCodes; ++i)
            lengthLengths[kOrder[static_cast<std::size_t>(i)]] =
                static_cast<std::uint8_t>(in_.Bits(3));
        const Huffman lengthCode = BuildHuffman(lengthLengths.data(), 19);
        std::array<std::uint8_t, 286 + 30> lengths{};
        for (int i = 0; i < literals + distances;) {
            const int symbol = Decode(in_, lengthCode);
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            int times = 0;
            if (symbol == 16) {
                if (i == 0)
                    throw Damaged("a code length repeats none before it");
                repeated = lengths[static_cast<std::size_t>(i - 1)];
                times = 3 + in_.Bits(2);
            } else {
                times = symbol == 17 ? 3 + in_.Bits(3) : 11 + in_.Bits(7);
            }
            if (i + times > literals + distances)
                throw Damaged("code lengths run past their table");
            while (times-- > 0)
                lengths[static_cast<std::size_t>(i++)] = repeated;
        }
        if (lengths[256] == 0)
            throw Damaged("a compressed block has no end code");
        Codes(BuildHuffman(lengths.data(), literals),
              BuildHuffman(lengths.data() + literals, distances));
    }

    void Codes(const Huffman& literal, const Huffman& distance) {
        for (;;) {
            const int symbol = Decode(in_, literal);
            if (symbol < 256) {
                Put(static_cast<unsigned char>(symbol));
                continue;
            }
            if (symbol == 256)
                return;
            const auto l = static_cast<std::size_t>(symbol - 257);
            if (l >= kLengthBase.size())
                throw Damaged("a compressed block has an unknown length code");
            const std::size_t length =
                kLengthBase[l] + static_cast<unsigned>(in_.Bits(kLengthExtra[l]));
            const auto d = static_cast<std::size_t>(Decode(in_, distance));
            if (d >= kDistanceBase.size())
                throw Damaged("a compressed block has an unknown distance code");
            const std::size_t back =
                kDistanceBase[d] + static_cast<unsigned>(in_.Bits(kDistanceExtra[d]));
            if (back > out_.size() - start_)
                throw Damaged("a compressed block refers before its start");
            for (std::size_t i = 0; i < length; ++i)
                Put(out_[out_.size() - back]);
        }
    }

    BitInput& in_;
    std::vector<unsigned char>& out_;
    std::size_t start_;
    std::size_t most_;
};

std::uint32_t Adler32(std::span<const unsigned char> bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // 5552 bytes keep the sums below 2^32 before they are reduced.
        const std::size_t end = std::min(bytes.size(), i + 5552);
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

} // namespace

std::string InflateZlib(std::span<const unsigned char> stream, std::vector<unsigned char>& out,
                        std::size_t most) {
    try {
        BitInput in(stream);
        const auto header = in.TakeBytes(2);
        if ((header[0] & 0x0f) != 8 || (header[0] >> 4) > 7 ||
            ((header[0] << 8) | header[1]) % 31 != 0)
            return "a compressed block is not a zlib stream";
        if ((header[1] & 0x20) != 0)
            return "a compressed block needs a preset dictionary";
        const std::size_t start = out.size();
        Inflater(in, out, start, most).Run();
        in.AlignToByte();
        const auto check = in.TakeBytes(4);
        const std::uint32_t stored = (std::uint32_t{check[0]} << 24) |
                                     (std::uint32_t{check[1]} << 16) |
                                     (std::uint32_t{check[2]} << 8) | check[3];
        if (stored != Adler32(std::span(out).subspan(start)))
            return "a compressed block fails its checksum";
        return {};
    } catch (const Damaged& damaged) {
        return damaged.What;
    }
}

} // namespace tarvodex::data
