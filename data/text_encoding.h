// SPDX-License-Identifier: GPL-3.0-or-later
// Names and labels of SPSS and Stata files into UTF-8, from the character set the file declares:
// UTF-8, Windows-1252 and ISO-8859-1 here; any other code page through the system's own
// converter (iconv on Linux, the Windows API on Windows).
#pragma once

#include <string>
#include <string_view>

namespace tarvodex::data {

// A character set as a file names it ("UTF-8", "windows-1252", "CP1251", "ISO-8859-2" …).
class TextEncoding {
public:
    TextEncoding() = default; // Windows-1252, the statistics packages' long-time default
    explicit TextEncoding(std::string_view name);
    // SPSS's code page number ("character code"): 65001 UTF-8, 1252, 28591 … ; 2 and 3 are ASCII.
    static TextEncoding FromCodePage(int codePage);
    // Text that is valid UTF-8 as UTF-8, other text as Windows-1252: for formats that declare no
    // character set, which programs other than their own fill with UTF-8 (R writes UTF-8 into
    // Stata 13 files, whose own character set is Windows-1252). Text in Windows-1252 is almost
    // never valid UTF-8 as well.
    static TextEncoding Utf8OrWindows1252();

    bool IsUtf8() const { return utf8_; }
    const std::string& Name() const { return name_; }

    // The text in UTF-8; bytes the character set does not define become U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;

private:
    std::string name_ = "windows-1252";
    int codePage_ = 1252; // 0: only known by name
    bool utf8_ = false;
    bool utf8IfValid_ = false;
};

} // namespace tarvodex::data
