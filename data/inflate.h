// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking a zlib stream (DEFLATE with its header and Adler-32 check), as SPSS's compressed
// .zsav files store their data in blocks of it. Our own, so that the Windows build, which has no
// zlib of Debian's, reads these files as the Linux build does.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tarvodex::data {

// Appends the stream's bytes to `out`; returns what is wrong with the stream, or an empty text.
// `most` bounds the unpacked size: a block that claims more is refused rather than filling memory.
std::string InflateZlib(std::span<const unsigned char> stream, std::vector<unsigned char>& out,
                        std::size_t most);

} // namespace tarvodex::data
