// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/column_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarvodex::data {

namespace {

constexpr std::size_t kFirstCapacity = 64;

// A block of `count` values. On Linux a large one asks for huge pages before it is first
// touched, which makes the kernel's work of handing out its memory several hundred times
// smaller.
std::vector<double> NewBlock(std::size_t count) {
    std::vector<double> block;
    block.reserve(count);
#if defined(__linux__)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block.data());
    const std::uintptr_t end = start + count * sizeof(double);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (end > first + kHugePage)
        madvise(reinterpret_cast<void*>(first), (end - first) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    block.resize(count);
    return block;
}

} // namespace

void ColumnStore::resize(std::size_t columns) {
    rows_.resize(columns, 0);
    if (values_.size() < columns * capacity_)
        Grow(capacity_);
}

void ColumnStore::reserve(std::size_t rows) {
    if (rows > capacity_)
        Grow(rows);
}

void ColumnStore::Grow(std::size_t capacity) {
    capacity = std::max(capacity, kFirstCapacity);
    std::vector<double> values = NewBlock(rows_.size() * capacity);
    for (std::size_t j = 0; j < rows_.size(); ++j)
        std::copy_n(values_.data() + j * capacity_, rows_[j], values.data() + j * capacity);
    values_ = std::move(values);
    capacity_ = capacity;
}

std::vector<double> ColumnStore::TakeColumns(const std::vector<std::size_t>& chosen,
                                             std::size_t rows) {
    std::vector<double> taken;
    if (std::is_sorted(chosen.begin(), chosen.end()) &&
        std::adjacent_find(chosen.begin(), chosen.end()) == chosen.end()) {
        // Column k of the result starts at k × rows, never after where chosen[k] starts.
        for (std::size_t k = 0; k < chosen.size(); ++k)
            std::memmove(values_.data() + k * rows, values_.data() + chosen[k] * capacity_,
                         rows * sizeof(double));
        values_.resize(chosen.size() * rows);
        taken = std::move(values_);
    } else {
        taken.reserve(chosen.size() * rows);
        for (const std::size_t j : chosen)
            taken.insert(taken.end(), values_.data() + j * capacity_,
                         values_.data() + j * capacity_ + rows);
    }
    values_.clear();
    rows_.clear();
    capacity_ = 0;
    return taken;
}

} // namespace tarvodex::data
