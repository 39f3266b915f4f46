// SPDX-License-Identifier: GPL-3.0-or-later
// Stata data files (.dta) of formats 113 to 115 (Stata 8 to 12) and 117 to 119 (Stata 13 on), in
// either byte order: numeric variables (byte, int, long, float, double) with their names, labels
// and value labels; Stata's missing values (. and .a to .z) read as missing; string variables
// (strN and strL) kept as text so that they are named as left out. Names and labels are UTF-8
// from format 118 on; before it Windows-1252, unless the text is valid UTF-8 (as R writes it).
#pragma once

#include "data/raw_columns.h"

#include <atomic>
#include <span>

namespace tarvodex::data {

// The file's columns, or a failure that says what is wrong; never part of a file.
RawColumns ReadStataFile(std::span<const unsigned char> bytes,
                         const std::atomic<bool>* cancel = nullptr);

} // namespace tarvodex::data
