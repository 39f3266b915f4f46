// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the random eigenvalues that a parallel analysis program printed: one number a line, a
// line of numbers, numbers wrapped over several lines, R's vector, named-vector, matrix and data
// frame prints, or a table with a header row (names may hold blanks) under title lines. The
// observed eigenvalues keep the strict Calculate rules; this reader is tolerant of layout but
// guesses nothing: where a reading is not certain it says so or asks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine {

struct RandomListOptions {
    bool DecimalComma = false; // "1,25" is 1.25; numbers are then separated by blanks or semicolons
    std::string Column;        // a table's column by header name or by number from 1; empty: the
                               // one column of numbers that is not a row index
};

struct RandomListReading {
    std::vector<double> Values;
    std::string FailureMessage; // empty on success
    // A table's columns in order, by header name ("" where the header names none); empty for a
    // plain list.
    std::vector<std::string> ColumnNames;
    std::size_t Column = 0; // the column read, from 1; 0 for a plain list
    // What the user can do about a failure, said by the window or the command line in its own
    // words: choose a column, or say whether commas are decimal commas.
    bool NeedsColumnChoice = false; // a table with several columns to choose from
    bool AmbiguousComma = false;    // a comma between digits in a text without decimal periods
    std::string Note; // how the text was read, where another reading was possible; else empty
};

RandomListReading ReadRandomList(std::string_view text, const RandomListOptions& options = {});

// How a column is shown in messages and choosers: 2 "Means", or column 2 when it has no name.
std::string DescribeColumn(const std::vector<std::string>& names, std::size_t column);

} // namespace tarvodex::engine
