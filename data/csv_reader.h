// SPDX-License-Identifier: GPL-3.0-or-later
// A streaming reader of delimited text as spreadsheets and survey tools export it (RFC 4180):
// quoted fields with doubled quotation marks, separators and line breaks inside quotes, CR LF or
// LF, a UTF-8 byte-order mark. The separator is the comma, semicolon or tab that the first line
// holds most of, outside quotes. It reads a block at a time, so a large file is never held whole,
// and hands each record's fields over as views of that block, copying only quoted fields.
// Debian's CSV libraries are built for Linux only; this one reader serves every build.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace tarvodex::data {

// Called once a record with its fields (valid only during the call), its line number (from 1)
// and the separator in use; returns false to stop.
using RecordVisitor =
    std::function<bool(std::span<const std::string_view> fields, std::size_t line, char separator)>;

struct CsvScan {
    char Separator = ',';
    std::string FailureMessage; // a quotation mark never closed, or the stream failed
};

// Reads every record of `in`. `separator` 0 detects it from the first line.
CsvScan ReadCsv(std::istream& in, char separator, const RecordVisitor& visit);

// The separator of a first line: the most frequent of comma, semicolon and tab outside quotes;
// a comma where none occurs.
char DetectSeparator(std::string_view firstLine);

} // namespace tarvodex::data
