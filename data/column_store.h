// SPDX-License-Identifier: GPL-3.0-or-later
// A data file's columns as read, in one block: column j at j × capacity, each growing by
// appending. Chosen in file order with every row kept, the columns become the data set's values
// by moving them together inside the block, without a copy into fresh memory: reading a large
// file touches its values' memory once.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tarvodex::data {

class ColumnStore {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // More (empty) columns, or fewer.
    void resize(std::size_t columns);
    // Room for `rows` values in every column, taken at once.
    void reserve(std::size_t rows);

    void push_back(std::size_t column, double value) {
        if (rows_[column] == capacity_)
            Grow(capacity_ * 2);
        values_[column * capacity_ + rows_[column]++] = value;
    }
    // Drops a column's values (a column found to hold text).
    void clear(std::size_t column) { rows_[column] = 0; }

    std::span<const double> operator[](std::size_t column) const {
        return {values_.data() + column * capacity_, rows_[column]};
    }

    // The `chosen` columns one after another, each `rows` long (as every chosen one is), as the
    // data set keeps them; the store is left empty. In place where the chosen columns are in
    // file order.
    std::vector<double> TakeColumns(const std::vector<std::size_t>& chosen, std::size_t rows);

private:
    void Grow(std::size_t capacity);

    std::vector<double> values_;
    std::vector<std::size_t> rows_;
    std::size_t capacity_ = 0;
};

} // namespace tarvodex::data
