// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary subject and eigenvalue texts to the whole Calculate sequence and checks that the
// outcome is a well-formed report or one of the known messages.
#include "engine/calculate.h"
#include "engine/entries.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsKnownMessage(std::string_view message) {
    if (message == tarvodex::engine::kTooFewSubjectsMessage ||
        message == tarvodex::engine::kNoEigenvaluesMessage)
        return true;
    constexpr std::string_view prefix = "Please check the accuracy of Eigenvalue # ";
    if (!message.starts_with(prefix))
        return false;
    message.remove_prefix(prefix.size());
    const std::size_t digits = message.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || message[0] == '0')
        return false;
    message.remove_prefix(digits);
    return message == ". Remove nonprinting characters." || message == ". It cannot be ≤ 0." ||
           message == ". It is too large.";
}

std::size_t EntryCount(std::string text) {
    tarvodex::engine::NormaliseLineEndings(text);
    return tarvodex::engine::SplitEntries(text).size();
}

} // namespace

// The first 0x1F byte separates the subject text from the eigenvalue text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\x1f');
    const std::string subjects = split == std::string::npos ? "301" : input.substr(0, split);
    const std::string eigenvalues = split == std::string::npos ? input : input.substr(split + 1);

    const auto outcome = tarvodex::engine::Calculate({subjects, eigenvalues, "", "d", "t"}, "\n");
    if (!outcome.Succeeded) {
        Require(IsKnownMessage(outcome.Text));
        return 0;
    }
    Require(outcome.Text.find("nan") == std::string::npos);
    Require(outcome.Text.find("inf") == std::string::npos);
    const auto lines =
        static_cast<std::size_t>(std::count(outcome.Text.begin(), outcome.Text.end(), '\n'));
    Require(lines == 8 + EntryCount(eigenvalues));
    return 0;
}
