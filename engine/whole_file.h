// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole or not at all. The bytes go to a temporary file in the same folder, which is
// flushed to the disk and checked, and only then renamed over the old file: a disk that fills up
// part way, a quota or a failing drive leaves any earlier file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvodex::engine {

// Writes `bytes` to `path`; returns an empty text, or why the file could not be written as a
// sentence in plain words ("The disk is full."). A symbolic link's target is what is replaced; a
// device or pipe (/dev/stdout) is written straight to, as it cannot be replaced.
std::string WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// A system error met writing a file, as a sentence in plain words.
std::string WriteFailureReason(std::error_code error);

} // namespace tarvodex::engine
