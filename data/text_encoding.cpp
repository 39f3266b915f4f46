// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace tarvodex::data {

namespace {

constexpr char32_t kReplacement = 0xfffd;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Windows-1252's characters at 0x80 to 0x9F (0: not defined); from 0xA0 on it is ISO-8859-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

std::string FromSingleByte(std::string_view bytes, bool windows1252) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (windows1252 && b >= 0x80 && b < 0xa0)
            c = kWindows1252High[b - 0x80] != 0 ? kWindows1252High[b - 0x80] : kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

// Valid UTF-8 as it is; each byte of a malformed sequence becomes U+FFFD. `valid`, when given,
// tells whether all of it was valid.
std::string CheckedUtf8(std::string_view bytes, bool* allValid = nullptr) {
    if (allValid != nullptr)
        *allValid = true;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1f : length == 3 ? b & 0x0f : b & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xc0) == 0x80;
            c = (c << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kLeast[static_cast<std::size_t>(length)] && c <= 0x10ffff &&
                (c < 0xd800 || c > 0xdfff);
        if (valid) {
            out.append(bytes.substr(i, static_cast<std::size_t>(length)));
            i += static_cast<std::size_t>(length);
        } else {
            AppendUtf8(out, kReplacement);
            ++i;
            if (allValid != nullptr)
                *allValid = false;
        }
    }
    return out;
}

std::string Normalised(std::string_view name) {
    std::string key;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

int NumberAfter(const std::string& key, std::string_view prefix) {
    if (!key.starts_with(prefix) || key.size() == prefix.size() || key.size() > prefix.size() + 5)
        return 0;
    int number = 0;
    for (const char c : key.substr(prefix.size())) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The name iconv knows a Windows code page by.
std::string IconvName(int codePage) {
    if (codePage > 28590 && codePage < 28606)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage >= 1250 && codePage <= 1258)
        return "WINDOWS-" + std::to_string(codePage);
    if (codePage == 20866)
        return "KOI8-R";
    if (codePage == 10000)
        return "MACINTOSH";
    return "CP" + std::to_string(codePage);
}

// Through the system's converter; an empty text when it cannot convert.
std::string SystemConverted(std::string_view bytes, [[maybe_unused]] const std::string& name,
                            [[maybe_unused]] int codePage) {
#ifdef _WIN32
    if (codePage == 0)
        return {};
    const int wide = MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
    if (wide <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(),
                        static_cast<int>(bytes.size()), text.data(), wide);
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return out;
#else
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1) && codePage != 0)
        converter = iconv_open("UTF-8", IconvName(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in(bytes);
    std::vector<char> out(bytes.size() * 4 + 4);
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    const std::size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        return {};
    return CheckedUtf8(std::string_view(out.data(), out.size() - toLeft));
#endif
}

} // namespace

TextEncoding::TextEncoding(std::string_view name) : name_(name) {
    const std::string key = Normalised(name);
    if (key == "UTF8") {
        utf8_ = true;
        codePage_ = 65001;
    } else if (key == "ISO88591" || key == "LATIN1" || key == "L1") {
        codePage_ = 28591;
    } else if (key == "ASCII" || key == "USASCII" || key == "ANSIX341968" || key.empty()) {
        codePage_ = 1252; // a superset: its first half is ASCII
    } else if (const int windows = std::max(NumberAfter(key, "WINDOWS"), NumberAfter(key, "CP"))) {
        *this = FromCodePage(windows);
        name_ = name;
    } else if (const int iso = NumberAfter(key, "ISO8859"); iso > 0) {
        codePage_ = 28590 + iso;
    } else {
        // Names of the East Asian and other code pages, for the Windows converter; iconv takes
        // the name as it stands.
        static constexpr std::array<std::pair<std::string_view, int>, 9> kNamed = {
            {{"SHIFTJIS", 932},
             {"SJIS", 932},
             {"GBK", 936},
             {"GB2312", 936},
             {"BIG5", 950},
             {"EUCKR", 949},
             {"EUCJP", 20932},
             {"KOI8R", 20866},
             {"MACINTOSH", 10000}}};
        const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                        [&key](const auto& entry) { return entry.first == key; });
        codePage_ = named != kNamed.end() ? named->second : 0;
    }
}

TextEncoding TextEncoding::Utf8OrWindows1252() {
    TextEncoding encoding;
    encoding.utf8IfValid_ = true;
    return encoding;
}

TextEncoding TextEncoding::FromCodePage(int codePage) {
    TextEncoding encoding;
    encoding.utf8_ = codePage == 65001;
    encoding.codePage_ = codePage == 2 || codePage == 3 ? 1252 : codePage;
    encoding.name_ = encoding.utf8_ ? "UTF-8" : IconvName(encoding.codePage_);
    return encoding;
}

std::string TextEncoding::ToUtf8(std::string_view bytes) const {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::string(bytes);
    if (utf8_)
        return CheckedUtf8(bytes);
    if (utf8IfValid_) {
        bool valid = false;
        std::string text = CheckedUtf8(bytes, &valid);
        if (valid)
            return text;
    }
    if (codePage_ == 1252 || codePage_ == 28591)
        return FromSingleByte(bytes, codePage_ == 1252);
    std::string converted = SystemConverted(bytes, name_, codePage_);
    if (!converted.empty())
        return converted;
    // A character set the system cannot convert: its ASCII kept, the rest marked.
    std::string out;
    for (const char c : bytes)
        AppendUtf8(out, (c & 0x80) == 0 ? static_cast<char32_t>(c) : kReplacement);
    return out;
}

} // namespace tarvodex::data
