// SPDX-License-Identifier: GPL-3.0-or-later
// The report's two number patterns: "+#0.0000" and "#0.0000".
//
// A value is rounded to the nearest 0.0001 from its exact binary value; an exact tie (possible
// only for values such as 0.03125) goes to the even last digit, as std::to_chars does. The
// integer part has as many digits as it needs and no grouping, the decimal point is always the
// period, and a negative value that rounds to zero keeps its minus sign ("-0.0000"), so a lower
// bound below zero never looks positive.
#pragma once

#include <cstddef>
#include <string>

namespace tarvodex::engine {

// Longest text either pattern produces for a finite double (309 integer digits at most).
inline constexpr std::size_t kMaxFormattedLength = 320;

// Writes the value with "#0.0000" (or "+#0.0000" when `plusSign` and the value is not negative)
// to `out`, which must hold kMaxFormattedLength characters; returns the end of the text.
char* WriteFixed4(char* out, double value, bool plusSign);

// An upper bound of the length WriteFixed4 gives the value, cheap enough to size a whole report.
std::size_t FormattedLengthBound(double value);

std::string FormatPlain(double value);    // "#0.0000"
std::string FormatWithSign(double value); // "+#0.0000"

// The shortest text that reads back as the same double ("2.945", "1e+20"), for machine-readable
// output at full precision. The decimal point is always the period. WriteShortest writes it to
// `out`, which must hold kMaxShortestLength characters, and returns the end of the text.
inline constexpr std::size_t kMaxShortestLength = 32;
char* WriteShortest(char* out, double value);
std::string FormatShortest(double value);

// 1,000 and 100,000: counts as a reader writes them.
std::string WithThousands(std::size_t count);

} // namespace tarvodex::engine
