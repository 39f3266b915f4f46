// SPDX-License-Identifier: GPL-3.0-or-later
// Our SPSS and Stata readers on files built byte by byte here (both byte orders, every SPSS
// compression, Stata's old and tagged layouts), on the fixtures PSPP and R's haven wrote, and on
// damaged files, which are refused whole with what is wrong. Built for Windows too: these are the
// readers of both builds.
#include "data/data_set.h"
#include "data/spss_file.h"
#include "data/spss_portable_file.h"
#include "data/stata_file.h"
#include "data/statistical_file.h"
#include "data/text_encoding.h"
#include "tests/data/package_file_builders.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

namespace tarvodex::data {
namespace {

using testing::ValuesIn;

std::vector<double> Column(const RawColumns& raw, std::size_t j) {
    return {raw.Columns[j].begin(), raw.Columns[j].end()};
}

// NaN equals NaN here: a missing cell matches a missing cell.
void ExpectColumn(const RawColumns& raw, std::size_t j, const std::vector<double>& expected) {
    const std::vector<double> got = Column(raw, j);
    ASSERT_EQ(got.size(), expected.size()) << raw.Names[j];
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << raw.Names[j] << " row " << i + 1;
        else
            EXPECT_EQ(got[i], expected[i]) << raw.Names[j] << " row " << i + 1;
    }
}

struct BuiltCase {
    const char* name;
    bool bigEndian;
    // SPSS: 0 none, 1 bytecode, 2 zlib, 3 zlib in blocks of 5 bytes with the number of cases
    // said (command groups and values then straddle blocks)
    int compression;
};

class BuiltSpssFile : public testing::TestWithParam<BuiltCase> {};

// Every layout of the same three cases gives the same columns: the numeric variables' values,
// the system-missing value and the declared missing value 9 as missing, the string named as
// text, the label from Windows-1252 in UTF-8.
TEST_P(BuiltSpssFile, ReadsEveryLayoutAlike) {
    const std::string bytes =
        GetParam().compression == 3
            ? testing_files::SpssZlibFile(GetParam().bigEndian, 4, 5)
            : testing_files::SpssFile(GetParam().bigEndian, GetParam().compression);
    const RawColumns raw = ReadSpssSystemFile(testing_files::Bytes(bytes));
    ASSERT_EQ(raw.FailureMessage, "");
    EXPECT_EQ(raw.Names, (std::vector<std::string>{"height_cm", "b", "s"}));
    EXPECT_EQ(raw.Labels, (std::vector<std::string>{"Gr\u00f6\u00dfe \u201ccm\u201d", "", ""}));
    EXPECT_EQ(raw.Text, (std::vector<bool>{false, false, true}));
    ExpectColumn(raw, 0, {1, 2.5, NAN, 1e300});
    ExpectColumn(raw, 1, {2, NAN, 3, -7});
    ASSERT_EQ(raw.ValueLabels.size(), 3u);
    EXPECT_EQ(raw.ValueLabels[1],
              (std::vector<std::pair<double, std::string>>{{2, "zwei"}, {9, "wei\u00df nicht"}}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuiltSpssFile,
                         testing::Values(BuiltCase{"LittleEndianPlain", false, 0},
                                         BuiltCase{"LittleEndianBytecode", false, 1},
                                         BuiltCase{"LittleEndianZlib", false, 2},
                                         BuiltCase{"LittleEndianZlibBlocks", false, 3},
                                         BuiltCase{"BigEndianPlain", true, 0},
                                         BuiltCase{"BigEndianBytecode", true, 1},
                                         BuiltCase{"BigEndianZlib", true, 2},
                                         BuiltCase{"BigEndianZlibBlocks", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class BuiltStataFile : public testing::TestWithParam<BuiltCase> {};

// Each storage type's values and its missing values (. and .a) in both byte orders; the string
// variable is named as text.
TEST_P(BuiltStataFile, ReadsBothByteOrders) {
    const RawColumns raw = ReadStataFile(testing_files::Bytes(
        testing_files::StataFile(GetParam().bigEndian, GetParam().compression)));
    ASSERT_EQ(raw.FailureMessage, "");
    EXPECT_EQ(raw.Names, (std::vector<std::string>{"d", "b", "i", "l", "f", "s"}));
    EXPECT_EQ(raw.Labels[0], "Gr\u00f6\u00dfe");
    EXPECT_EQ(raw.Text, (std::vector<bool>{false, false, false, false, false, true}));
    ExpectColumn(raw, 0, {1.5, NAN, -2});
    ExpectColumn(raw, 1, {100, NAN, -127});
    ExpectColumn(raw, 2, {-5, NAN, 32740});
    ExpectColumn(raw, 3, {70000, NAN, -2147483647});
    ExpectColumn(raw, 4, {0.25, NAN, -3});
    EXPECT_EQ(raw.ValueLabels[1],
              (std::vector<std::pair<double, std::string>>{{1, "ja"}, {2, "nein"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BuiltStataFile,
    testing::Values(BuiltCase{"Format114Little", false, 114}, BuiltCase{"Format114Big", true, 114},
                    BuiltCase{"Format113Little", false, 113},
                    BuiltCase{"Format118Little", false, 118}, BuiltCase{"Format118Big", true, 118},
                    BuiltCase{"Format117Little", false, 117}, BuiltCase{"Format119Big", true, 119}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file is refused with what is wrong, and nothing of it is kept.
struct DamagedCase {
    const char* name;
    std::string bytes;
    bool stata;
    const char* reason;
};

std::string Cut(std::string bytes, std::size_t dropped) {
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

std::string Patched(std::string bytes, std::size_t at, std::string_view with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

std::vector<DamagedCase> DamagedCases() {
    using namespace testing_files;
    const std::string plain = SpssFile(false, 0);
    const std::string bytecode = SpssFile(false, 1);
    const std::string zlib = SpssFile(false, 2);
    // Where its one block starts: 7 bytes of zlib and stored-block headers, 56 of data, 4 of check.
    const std::size_t kZlibBlock = zlib.size() - kSpssZlibTrailer - 67;
    const std::string stata = StataFile(false, 114);
    const std::string tagged = StataFile(false, 118);
    const std::string wide = StataFile(false, 119);
    return {
        {"SpssEmpty", "", false, "it ends inside its header"},
        {"SpssNotSpss", "name,score\n1,2\n", false,
         "it does not begin as an SPSS system file does"},
        {"SpssHeaderCut", plain.substr(0, 100), false, "it ends inside its header"},
        {"SpssLayoutCode", Patched(plain, 64, std::string("\x07\0\0\0", 4)), false,
         "its header's layout code is neither 2 nor 3"},
        {"SpssDictionaryCut", plain.substr(0, 200), false, "it ends inside a variable record"},
        {"SpssUnknownRecord", Patched(plain, kSpssFirstRecord, std::string("\x05\0\0\0", 4)), false,
         "its dictionary holds a record of unknown type 5"},
        {"SpssPlainCut", Cut(plain, 4), false, "it ends inside case 4"},
        {"SpssPlainFewerCases", Cut(plain, 24), false,
         "it ends after 3 of the 4 cases its header announces"},
        {"SpssBytecodeCut", Cut(bytecode, 4), false, "it ends inside its compressed data"},
        {"SpssBytecodeEndsInsideCase", SpssFileEndingInsideACase(), false, "it ends inside case 2"},
        {"SpssZlibChecksum", Patched(zlib, zlib.size() - kSpssZlibTrailer - 1, "\x55"), false,
         "a compressed block fails its checksum"},
        {"SpssZlibTrailerOutside", Cut(zlib, 8), false,
         "it ends inside its compressed data's trailer"},
        // Blocks that overlap, or claim more than a block, DEFLATE or the cases announced can
        // hold, are refused before any is unpacked.
        {"SpssZlibBlocksAtTheSameBytes",
         SpssZlibFile(false, 4, 30,
                      [](auto&, auto& blocks) { blocks[1].Offset = blocks[0].Offset; }),
         false, "compressed block 2 overlaps the block before it"},
        {"SpssZlibBlockInItsHeader",
         SpssZlibFile(false, 4, 0, [](auto&, auto& blocks) { blocks[0].Offset -= 1; }), false,
         "compressed block 1 overlaps its compressed data's header"},
        {"SpssZlibBlockIntoItsTrailer",
         SpssZlibFile(false, 4, 0, [](auto&, auto& blocks) { blocks[0].Packed += 1; }), false,
         "compressed block 1 runs into its compressed data's trailer"},
        {"SpssZlibHugeBlockSize",
         SpssZlibFile(false, -1, 0, [](auto& size, auto&) { size = 1 << 30; }), false,
         "its compressed data's block size, 1073741824 bytes, is more than the 16760832 that are "
         "unpacked at a time"},
        {"SpssZlibBlockBeyondItsSize",
         SpssZlibFile(false, -1, 0, [](auto& size, auto&) { size = 16; }), false,
         "compressed block 1 claims 56 bytes unpacked, more than the block size of 16"},
        {"SpssZlibBlockBeyondDeflate",
         SpssZlibFile(false, -1, 0,
                      [](auto&, auto& blocks) { blocks[0].Unpacked = 67 * 1032 + 1; }),
         false,
         "compressed block 1 claims 69145 bytes unpacked, more than DEFLATE makes of its 67 bytes"},
        {"SpssZlibMoreThanItsCases", SpssZlibFile(false, 1), false,
         "its compressed blocks claim 56 bytes unpacked where the 1 case its header announces "
         "takes up at most 48"},
        {"SpssZlibFewerCases", SpssZlibFile(false, 5, 7), false,
         "it ends after 4 of the 5 cases its header announces"},
        // A block that the trailer lists rightly but whose stream zlib cannot unpack as it says.
        {"SpssZlibNotAStream", Patched(zlib, kZlibBlock, "\x79"), false,
         "a compressed block is not a zlib stream"},
        {"SpssZlibPresetDictionary", Patched(zlib, kZlibBlock, "\x78\xbb"), false,
         "a compressed block needs a preset dictionary"},
        {"SpssZlibUnknownBlockType", Patched(zlib, kZlibBlock + 2, "\x07"), false,
         "a compressed block is damaged"},
        {"SpssZlibStoredLength", Patched(zlib, kZlibBlock + 5, std::string(1, '\0')), false,
         "a compressed block is damaged"},
        {"SpssZlibWithoutChecksum",
         SpssZlibFile(false, -1, 0, [](auto&, auto& blocks) { blocks[0].Packed -= 4; }), false,
         "the compressed data end early"},
        {"SpssZlibBlockCut",
         SpssZlibFile(false, -1, 0, [](auto&, auto& blocks) { blocks[0].Packed -= 10; }), false,
         "the compressed data end early"},
        {"SpssZlibMoreThanItSays",
         SpssZlibFile(false, -1, 0, [](auto&, auto& blocks) { blocks[0].Unpacked -= 1; }), false,
         "a compressed block unpacks to more than it says"},
        {"SpssZlibLessThanItSays",
         SpssZlibFile(false, -1, 0, [](auto&, auto& blocks) { blocks[0].Unpacked += 1; }), false,
         "a compressed block unpacks to less than it says"},
        {"StataEmpty", "", true, "it is empty"},
        {"StataOld", Patched(stata, 0, "\x6e"), true,
         "it is of Stata's format 110 (Stata 7 or older); save it from Stata 8 or later"},
        {"StataNotStata", "<html>", true, "its <stata_dta><header><release> tag is missing"},
        {"StataByteOrder", Patched(stata, 1, "\x07"), true,
         "its header names an unknown byte order"},
        // The value labels and the last row gone.
        {"StataDataCut", Cut(stata, 86 + 24), true,
         "it ends inside its data: 3 rows announced, 2 there"},
        {"StataTaggedDataCut", tagged.substr(0, tagged.find("</data>")), true,
         "its </data> tag is missing"},
        {"StataTaggedRelease", Patched(tagged, 28, "116"), true,
         "its format 116 is not one of 117 to 119"},
        {"StataTaggedLabelsCut", Cut(tagged, 40), true, "it ends inside its value labels"},
        // Four billion variables announced: refused before any memory is asked for.
        {"StataVariablesBeyondTheFile", Patched(wide, wide.find("<K>") + 3, "\xff\xff\xff\xff"),
         true, "its header announces more variables than the file holds"},
    };
}

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithWhatIsWrong) {
    const auto bytes = testing_files::Bytes(GetParam().bytes);
    const RawColumns raw = GetParam().stata ? ReadStataFile(bytes) : ReadSpssSystemFile(bytes);
    EXPECT_EQ(raw.FailureMessage, GetParam().reason);
    EXPECT_TRUE(raw.Names.empty());
    EXPECT_EQ(raw.Columns.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A reading cancelled from another thread (the window's Cancel) stops with nothing kept.
TEST(PackageFileTest, ACancelledReadingKeepsNothing) {
    const std::atomic<bool> cancel = true;
    for (const int compression : {0, 1, 2}) {
        const RawColumns raw = ReadSpssSystemFile(
            testing_files::Bytes(testing_files::SpssFile(false, compression)), &cancel);
        EXPECT_EQ(raw.FailureMessage, kReadingCancelled);
        EXPECT_TRUE(raw.Names.empty());
    }
    const RawColumns raw =
        ReadStataFile(testing_files::Bytes(testing_files::StataFile(false, 118)), &cancel);
    EXPECT_EQ(raw.FailureMessage, kReadingCancelled);
    EXPECT_TRUE(raw.Names.empty());
}

// The whole message names the file and its format.
TEST(PackageFileTest, TheMessageNamesTheFile) {
    const auto path =
        (std::filesystem::temp_directory_path() / "tarvodex-test-damaged.sav").string();
    std::ofstream(path, std::ios::binary) << Cut(testing_files::SpssFile(false, 0), 4);
    const DataSet data = ReadDataFile(path, {});
    std::filesystem::remove(path);
    EXPECT_EQ(data.FailureMessage,
              "\"" + path + "\" is not a readable SPSS data file (it ends inside case 4).");
    EXPECT_TRUE(data.Values.empty());
}

// A value's bytes in a little-endian file replaced by another's: the first occurrence.
template <typename T> std::string Replaced(std::string bytes, T from, T to) {
    std::string was(sizeof(T), '\0');
    std::string now(sizeof(T), '\0');
    std::memcpy(was.data(), &from, sizeof(T));
    std::memcpy(now.data(), &to, sizeof(T));
    return bytes.replace(bytes.find(was), sizeof(T), now);
}

struct InfiniteCase {
    const char* name;
    std::string bytes;
    bool stata;
    std::string message;
};

std::vector<InfiniteCase> InfiniteCases() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto message = [](const char* variable, const char* sign, int row) {
        return std::string("The variable \u201c") + variable + "\u201d holds an infinite value (" +
               sign + "inf) in row " + std::to_string(row) +
               ", which cannot be analysed. Correct it in the file, or make it missing there.";
    };
    return {
        {"SpssPlus", Replaced(testing_files::SpssFile(false, 0), 2.5, kInf), false,
         message("height_cm", "+", 2)},
        {"SpssBytecodeMinus", Replaced(testing_files::SpssFile(false, 1), 2.5, -kInf), false,
         message("height_cm", "-", 2)},
        // Above Stata's missing codes, +inf is none of them.
        {"StataPlus", Replaced(testing_files::StataFile(false, 118), -2.0, kInf), true,
         message("d", "+", 3)},
        {"StataOldLayoutMinus", Replaced(testing_files::StataFile(false, 114), -2.0, -kInf), true,
         message("d", "-", 3)},
        {"StataFloatPlus",
         Replaced(testing_files::StataFile(false, 118), -3.0f,
                  std::numeric_limits<float>::infinity()),
         true, message("f", "+", 3)},
    };
}

class InfiniteValue : public testing::TestWithParam<InfiniteCase> {};

// An infinite value is refused with its variable and row, in either format, rather than read as
// missing or passed on to correlations it would make undefined.
TEST_P(InfiniteValue, IsRefusedWithItsVariableAndRow) {
    const auto bytes = testing_files::Bytes(GetParam().bytes);
    const RawColumns raw = GetParam().stata ? ReadStataFile(bytes) : ReadSpssSystemFile(bytes);
    ASSERT_EQ(raw.FailureMessage, "");
    const DataSet data = SelectVariables(raw, {});
    EXPECT_EQ(data.FailureMessage, GetParam().message);
    EXPECT_TRUE(data.Values.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, InfiniteValue, ValuesIn(InfiniteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Fixture(const std::string& name) {
    return std::string(TARVODEX_FIXTURES_DIR) + "/packages/" + name;
}

// PSPP's files: discrete user-missing values (9, 98), a range (97 to 99) and LO THRU −1 read as
// missing; the Windows-1252 label and value labels in UTF-8; the same columns whatever the
// compression.
TEST(PackageFileTest, ReadsPsppFilesWithTheirMissingValues) {
    const std::vector<std::string> names = {"id",         "item_one",  "item_two",
                                            "item_three", "weight_kg", "town"};
    // The portable file keeps the short names, in capitals.
    const std::vector<std::string> shortNames = {"ID",       "ITEM_ONE", "ITEM_TWO",
                                                 "ITEM_THR", "WEIGHT_K", "TOWN"};
    for (const char* name : {"pspp_plain.sav", "pspp_bytecode.sav", "pspp.zsav", "pspp.por"}) {
        SCOPED_TRACE(name);
        const RawColumns raw = ReadStatisticalFile(Fixture(name));
        ASSERT_EQ(raw.FailureMessage, "");
        EXPECT_EQ(raw.Names, std::string_view(name).ends_with(".por") ? shortNames : names);
        EXPECT_EQ(raw.Labels[1], "Erste Frage: Gr\u00f6\u00dfe");
        EXPECT_EQ(raw.Text, (std::vector<bool>{false, false, false, false, false, true}));
        ExpectColumn(raw, 2, {2, 2, NAN, 4, 5, NAN, 3, 4, 5, 1, 2, 3});
        ExpectColumn(raw, 3, {3, 4, 5, 1, 2, 3, NAN, 4, 5, 1, 2, 3});
        ExpectColumn(raw, 4, {61.5, 70.25, NAN, 82.125, 55, 66.5, 77, NAN, 90.75, 58.5, 64, 71.5});
        EXPECT_EQ(raw.ValueLabels[1],
                  (std::vector<std::pair<double, std::string>>{{1, "trifft nicht zu"},
                                                               {5, "trifft v\u00f6llig zu"},
                                                               {9, "wei\u00df nicht"}}));
        // The variables chosen keep theirs (the advice on background variables reads them).
        const DataSet chosen = SelectVariables(raw, {});
        ASSERT_EQ(chosen.FailureMessage, "");
        ASSERT_EQ(chosen.Names.front(), raw.Names[1]);
        ASSERT_EQ(chosen.ValueLabels.size(), chosen.Names.size());
        EXPECT_EQ(chosen.ValueLabels.front(), raw.ValueLabels[1]);
    }
}

std::string FixtureBytes(const std::string& name) {
    std::ifstream in(Fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PSPP's portable file of every kind of number, read to the double nearest to what its base-30
// digits say (worked out exactly by hand: PSPP wrote π as 3.1415926535897984 and 10^300 as
// 1.0000000000000036e300, and the largest double as a little more, which is read as the largest).
// PSPP's own LIST of the file shows the same values to its 16 digits, but for TINY's second and
// third, which its reader takes as 9.999999999168037e-301 and 2.262520968568474e-308. LO THRU
// −100, 0.001 THRU 1 and 9 read as missing; the string variables' labels are left out.
TEST(PackageFileTest, ReadsPsppPortableFileExactly) {
    const RawColumns raw = ReadStatisticalFile(Fixture("pspp_portable.por"));
    ASSERT_EQ(raw.FailureMessage, "");
    EXPECT_EQ(raw.Format, "SPSS portable");
    EXPECT_EQ(raw.Names,
              (std::vector<std::string>{"ID", "SCORE", "TINY", "BIG", "ITEM", "TOWN", "CODE"}));
    EXPECT_EQ(raw.Labels[1], "A label long enough to run past the end of one eighty-column line "
                             "of the portable file");
    EXPECT_EQ(raw.Text, (std::vector<bool>{false, false, false, false, false, true, true}));
    ExpectColumn(raw, 0, {1, 2, 3, 4, 5, 6});
    ExpectColumn(raw, 1, {0.1, -0.5, 3.1415926535897984, NAN, NAN, 299.99});
    ExpectColumn(raw, 2,
                 {1e-10, 9.9999999999999936e-301, 2.2250738585072039e-308, NAN, -0.001, 123.456});
    ExpectColumn(raw, 3,
                 {1.0000000000000036e300, -123456789012345, DBL_MAX, 0, 999999999999990, -7});
    ExpectColumn(raw, 4, {1, 2, NAN, 5, 2, 3});
    EXPECT_EQ(raw.ValueLabels[4], (std::vector<std::pair<double, std::string>>{
                                      {1, "eins"}, {2, "zwei"}, {9, "keine Angabe"}}));
    EXPECT_TRUE(raw.ValueLabels[6].empty());
}

// Lines of a portable file are 80 columns, and a line's trailing spaces may be dropped: the file
// with LF line ends and without them reads alike.
TEST(PackageFileTest, ReadsPortableLinesWithoutTheirTrailingSpaces) {
    const std::string original = FixtureBytes("pspp_portable.por");
    std::string trimmed;
    std::size_t start = 0;
    while (start < original.size()) {
        std::size_t end = original.find("\r\n", start);
        if (end == std::string::npos)
            end = original.size();
        std::string line = original.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        trimmed += line + "\n";
        start = end + 2;
    }
    ASSERT_NE(trimmed.size(), original.size());
    const RawColumns a = ReadSpssPortableFile(testing_files::Bytes(original));
    const RawColumns b = ReadSpssPortableFile(testing_files::Bytes(trimmed));
    ASSERT_EQ(b.FailureMessage, "");
    EXPECT_EQ(a.Names, b.Names);
    EXPECT_EQ(a.Labels, b.Labels);
    EXPECT_EQ(a.ValueLabels, b.ValueLabels);
    for (std::size_t j = 0; j < 5; ++j)
        ExpectColumn(b, j, Column(a, j));
}

// A damaged portable file is refused with what is wrong, and nothing of it is kept.
struct DamagedPortableCase {
    const char* name;
    const char* replaced; // in the fixture, by `with`
    const char* with;
    const char* reason;
};

class DamagedPortableFile : public testing::TestWithParam<DamagedPortableCase> {};

TEST_P(DamagedPortableFile, IsRefusedWithWhatIsWrong) {
    std::string bytes = FixtureBytes("pspp_portable.por");
    const std::size_t at = bytes.find(GetParam().replaced);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::string_view(GetParam().replaced).size(), GetParam().with);
    const RawColumns raw = ReadSpssPortableFile(testing_files::Bytes(bytes));
    EXPECT_EQ(raw.FailureMessage, GetParam().reason);
    EXPECT_TRUE(raw.Names.empty());
    EXPECT_EQ(raw.Columns.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPortableFile,
    testing::Values(DamagedPortableCase{"Signature", "SPSSPORT", "SPSSPART",
                                        "it does not begin as an SPSS portable file does"},
                    DamagedPortableCase{"UnknownRecord", "E2/1R/DOCUMENT", "X2/1R/DOCUMENT",
                                        "its dictionary holds a record of unknown type 'X'"},
                    DamagedPortableCase{"VariableCount", "47/5B/", "48/5B/",
                                        "its dictionary announces 8 variables and holds 7"},
                    DamagedPortableCase{"MalformedNumber", "9T.TL/", "9T.TL*",
                                        "a number in case 6 is malformed"},
                    DamagedPortableCase{"BeyondADouble", "9T.TL/", "1+TT0/",
                                        "case 6 holds a number beyond what a double holds"},
                    DamagedPortableCase{"NoEndMark", "3/ef ZZZZZ", "3/ef      ",
                                        "it ends before its end mark, after 6 cases"},
                    DamagedPortableCase{"EndsInsideACase", "-7/3/3A/Thun", "-7/ZZZZZZZZZ",
                                        "it ends inside case 6"}),
    [](const auto& info) { return std::string(info.param.name); });

// haven's Stata files of formats 117 to 119: .a reads as missing, strL variables as text.
TEST(PackageFileTest, ReadsHavenStataFiles) {
    for (const char* name : {"survey_stata13.dta", "survey_stata14.dta", "survey_stata15.dta"}) {
        SCOPED_TRACE(name);
        const RawColumns raw = ReadStatisticalFile(Fixture(name));
        ASSERT_EQ(raw.FailureMessage, "");
        EXPECT_EQ(raw.Names, (std::vector<std::string>{"id", "zufriedenheit", "item2", "count",
                                                       "score", "region", "comment"}));
        EXPECT_EQ(raw.Labels[1], "Zufriedenheit \u2013 mit dem Leben");
        EXPECT_EQ(raw.Text, (std::vector<bool>{false, false, false, false, false, true, true}));
        EXPECT_EQ(Column(raw, 4).size(), 40u);
        EXPECT_EQ(raw.ValueLabels[1], (std::vector<std::pair<double, std::string>>{
                                          {1, "gar nicht"}, {5, "v\u00f6llig"}}));
    }
}

// Names and labels into UTF-8 from the character sets files declare: by name (SPSS's encoding
// record) or by code page number (its older character code); others than Windows-1252 and
// ISO-8859-1 through the system's converter.
struct EncodingCase {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::string expected;
};

class TextEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingTest, GivesUtf8) {
    EXPECT_EQ(GetParam().encoding.ToUtf8(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CharacterSets, TextEncodingTest,
    testing::Values(
        EncodingCase{"Ascii", TextEncoding("US-ASCII"), "item 1", "item 1"},
        EncodingCase{"Windows1252", TextEncoding("windows-1252"),
                     "\x93Gr\xf6\xdf"
                     "e\x94",
                     "\u201cGr\u00f6\u00dfe\u201d"},
        EncodingCase{"Windows1252Undefined", TextEncoding("CP1252"), "a\x81", "a\ufffd"},
        EncodingCase{"Latin1", TextEncoding("ISO-8859-1"), "\x93\xe9", "\u0093\u00e9"},
        EncodingCase{"Utf8", TextEncoding("UTF-8"), "\u00e9\u2013", "\u00e9\u2013"},
        EncodingCase{"Utf8Malformed", TextEncoding("utf8"), "a\xff\xc3", "a\ufffd\ufffd"},
        EncodingCase{"Utf8Overlong", TextEncoding("UTF-8"), "\xc0\xaf", "\ufffd\ufffd"},
        EncodingCase{"Windows1251", TextEncoding("windows-1251"), "\xcf\xf0\xe8",
                     "\u041f\u0440\u0438"},
        EncodingCase{"Latin2", TextEncoding("ISO-8859-2"), "\xb1", "\u0105"},
        EncodingCase{"CodePage1251", TextEncoding::FromCodePage(1251), "\xcf", "\u041f"},
        EncodingCase{"CodePageUtf8", TextEncoding::FromCodePage(65001), "\u00e9", "\u00e9"},
        EncodingCase{"CodePageAscii", TextEncoding::FromCodePage(2), "\xe9", "\u00e9"},
        EncodingCase{"Utf8WhereValid", TextEncoding::Utf8OrWindows1252(), "\u00e9", "\u00e9"},
        EncodingCase{"Windows1252WhereNot", TextEncoding::Utf8OrWindows1252(), "\xe9t\xe9",
                     "\u00e9t\u00e9"},
        EncodingCase{"UnknownKeepsAscii", TextEncoding("no-such-set"), "ab\xe9", "ab\ufffd"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvodex::data
