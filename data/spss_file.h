// SPDX-License-Identifier: GPL-3.0-or-later
// SPSS system files (.sav, uncompressed or bytecode-compressed, and .zsav, zlib-compressed), in
// either byte order: numeric variables with their names (the long ones), labels and value labels;
// system-missing values and each variable's user-missing values (discrete ones and ranges) read
// as missing; string variables kept as text so that they are named as left out. Names and labels
// are converted to UTF-8 from the character set the file declares.
#pragma once

#include "data/raw_columns.h"

#include <atomic>
#include <span>
#include <string>

namespace tarvodex::data {

// The file's columns, or a failure that says what is wrong; never part of a file.
RawColumns ReadSpssSystemFile(std::span<const unsigned char> bytes,
                              const std::atomic<bool>* cancel = nullptr);

} // namespace tarvodex::data
