// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a binary data file's fields in either byte order, each read checked against the file's
// end: a field that runs past it throws FileDamaged with what was being read, so that a truncated
// or damaged file is refused as a whole and never half-read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tarvodex::data {

// What is wrong with a file, in words that complete "… is not a readable SPSS data file (…)".
class FileDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a file's data do not fit in the memory that is free (an announced size far beyond the
// file's own, say): said rather than ended on.
inline constexpr std::string_view kTooLargeForMemory = "it needs more memory than is free";

// What `read` returns, or for a damaged file or one too large for memory what `failed` makes of
// the reason.
template <typename Read, typename Failed> auto Guarded(Read read, Failed failed) {
    try {
        return read();
    } catch (const FileDamaged& damaged) {
        return failed(damaged.what());
    } catch (const std::bad_alloc&) {
        return failed(std::string(kTooLargeForMemory));
    }
}

class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    void SetBigEndian(bool big) { swap_ = big != (std::endian::native == std::endian::big); }
    // The byte order of `other`, for bytes unpacked from its file.
    void SetByteOrderOf(const ByteReader& other) { swap_ = other.swap_; }

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Left() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }

    void Seek(std::size_t offset, std::string_view what) {
        if (offset > bytes_.size())
            throw FileDamaged("it points past its end for " + std::string(what));
        position_ = offset;
    }

    // `count` bytes at `offset`, without moving.
    std::span<const unsigned char> At(std::size_t offset, std::size_t count,
                                      std::string_view what) const {
        if (offset > bytes_.size() || count > bytes_.size() - offset)
            throw FileDamaged(std::string(what) + " lies outside the file");
        return bytes_.subspan(offset, count);
    }

    std::span<const unsigned char> Take(std::size_t count, std::string_view what) {
        if (count > Left())
            throw FileDamaged("it ends inside " + std::string(what));
        const auto taken = bytes_.subspan(position_, count);
        position_ += count;
        return taken;
    }
    void Skip(std::size_t count, std::string_view what) { Take(count, what); }

    // Fixed-width text as stored: the bytes up to the first NUL, if any.
    std::string_view Text(std::size_t count, std::string_view what) {
        const auto bytes = Take(count, what);
        const auto* start = reinterpret_cast<const char*>(bytes.data());
        const void* nul = std::memchr(start, 0, count);
        return {start, nul != nullptr ? static_cast<const char*>(nul) - start : count};
    }

    // Whether the next bytes are `expected` (a tag); they are taken when they are.
    bool Accept(std::string_view expected) {
        if (Left() < expected.size() ||
            std::memcmp(bytes_.data() + position_, expected.data(), expected.size()) != 0)
            return false;
        position_ += expected.size();
        return true;
    }

    std::uint8_t U8(std::string_view what) { return Take(1, what)[0]; }
    std::int8_t I8(std::string_view what) { return static_cast<std::int8_t>(U8(what)); }
    std::uint16_t U16(std::string_view what) { return Number<std::uint16_t>(what); }
    std::int16_t I16(std::string_view what) { return Number<std::int16_t>(what); }
    std::uint32_t U32(std::string_view what) { return Number<std::uint32_t>(what); }
    std::int32_t I32(std::string_view what) { return Number<std::int32_t>(what); }
    std::uint64_t U64(std::string_view what) { return Number<std::uint64_t>(what); }
    std::int64_t I64(std::string_view what) { return Number<std::int64_t>(what); }
    float F32(std::string_view what) { return Number<float>(what); }
    double F64(std::string_view what) { return Number<double>(what); }

    // A number of `T` from bytes already in hand (a compressed block's value, a data row).
    template <typename T> T Decode(const unsigned char* bytes) const {
        unsigned char copy[sizeof(T)];
        std::memcpy(copy, bytes, sizeof(T));
        if (swap_)
            for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(copy[i], copy[sizeof(T) - 1 - i]);
        T value;
        std::memcpy(&value, copy, sizeof(T));
        return value;
    }

private:
    template <typename T> T Number(std::string_view what) {
        return Decode<T>(Take(sizeof(T), what).data());
    }

    std::span<const unsigned char> bytes_;
    std::size_t position_ = 0;
    bool swap_ = false;
};

} // namespace tarvodex::data
