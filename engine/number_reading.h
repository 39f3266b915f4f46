// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the numbers the user typed. The decimal point is always the period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvodex::engine {

// The value of the decimal number at the very start of `text`: an optional minus sign, digits,
// optionally a period followed by more digits (".717" reads as 0.717), and optionally an exponent
// ("1.778e-1" reads as 0.1778, "5e+05" as 500000; an "e" without digits is not read). Reading
// stops at the first character that cannot continue the number ("1.2.3" reads as 1.2, "2.945abc"
// as 2.945). No leading blanks are skipped and no plus sign is read, so text that does not start
// with a digit, or with a minus sign or period followed by one, reads as 0.
// A number with more digits than a double holds reads as the nearest double; beyond the double
// range it reads as infinity (and numbers too small for the range as zero).
double LeadingNumber(std::string_view text);

// How many characters of `text` the number that LeadingNumber reads takes up; 0 when the text does
// not start with one.
std::size_t LeadingNumberLength(std::string_view text);

// The subject count: LeadingNumber truncated toward zero. A value outside the 64-bit range gives
// INT64_MIN, which every caller treats as too few subjects.
std::int64_t ReadSubjectCount(std::string_view text);

} // namespace tarvodex::engine
