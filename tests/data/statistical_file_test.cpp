// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics packages' files, written here with ReadStat's own writer: every format gives the
// data that the same table as CSV gives, SPSS's user-defined missing values drop their rows, and
// variable labels come along. (ReadStat 1.1.8's writer of SPSS portable files crashes, so .por is
// read but not written here.) Our own SPSS and Stata readers are then held to ReadStat's reading
// of every fixture and of files of every format version: the same names, labels, values, missing
// cells and value labels.
#include "data/data_set.h"
#include "data/statistical_file.h"
#include "data/text_encoding.h"
#include "tests/data/package_file_builders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <readstat.h>
#include <sstream>

namespace tarvodex::data {
namespace {

// Six rows of an ID, a text column and three items; row 3's item2 is -99, SPSS's declared missing
// value, and row 5's item3 is a system-missing value.
constexpr double kMissingCode = -99;
const double kItems[6][3] = {{1.5, 2, 0.5},  {2.25, 1, 0.75}, {3, kMissingCode, 1},
                             {4.5, 3, 1.25}, {2, 2.5, NAN},   {1, 0.5, 2}};
const char* const kRegions[6] = {"north", "south", "east", "west", "north", "south"};

const char* const kCsv = "id,region,item1,item2,item3\n"
                         "1,north,1.5,2,0.5\n2,south,2.25,1,0.75\n3,east,3,,1\n"
                         "4,west,4.5,3,1.25\n5,north,2,2.5,\n6,south,1,0.5,2\n";

ssize_t WriteBytes(const void* bytes, size_t length, void* context) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(bytes),
                                                static_cast<std::streamsize>(length));
    return static_cast<ssize_t>(length);
}

using Begin = readstat_error_t (*)(readstat_writer_t*, void*, long);

void Write(const std::string& path, Begin begin, bool compressed = false) {
    std::ofstream out(path, std::ios::binary);
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, WriteBytes);
    if (compressed)
        readstat_writer_set_compression(writer, READSTAT_COMPRESS_BINARY);
    readstat_variable_t* id = readstat_add_variable(writer, "id", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_t* region = readstat_add_variable(writer, "region", READSTAT_TYPE_STRING, 8);
    readstat_variable_t* items[3];
    for (int j = 0; j < 3; ++j) {
        const std::string name = "item" + std::to_string(j + 1);
        items[j] = readstat_add_variable(writer, name.c_str(), READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_set_label(items[j], ("Item " + std::to_string(j + 1) + " label").c_str());
        readstat_variable_add_missing_double_value(items[j], kMissingCode);
    }
    ASSERT_EQ(begin(writer, &out, 6), READSTAT_OK);
    for (int i = 0; i < 6; ++i) {
        readstat_begin_row(writer);
        readstat_insert_double_value(writer, id, i + 1);
        readstat_insert_string_value(writer, region, kRegions[i]);
        for (int j = 0; j < 3; ++j) {
            // Formats without declared missing values get a plain missing value for -99.
            const bool missing = std::isnan(kItems[i][j]) || (kItems[i][j] == kMissingCode &&
                                                              begin != readstat_begin_writing_sav);
            if (missing)
                readstat_insert_missing_value(writer, items[j]);
            else
                readstat_insert_double_value(writer, items[j], kItems[i][j]);
        }
        readstat_end_row(writer);
    }
    ASSERT_EQ(readstat_end_writing(writer), READSTAT_OK);
    readstat_writer_free(writer);
}

struct FormatCase {
    const char* name;
    const char* ending;
    Begin begin;
    bool compressed;
    const char* format;
};

class StatisticalFileTest : public testing::TestWithParam<FormatCase> {};

TEST_P(StatisticalFileTest, GivesTheSameDataAsCsv) {
    const auto path = (std::filesystem::temp_directory_path() /
                       ("tarvodex-test-" + std::string(GetParam().name) + GetParam().ending))
                          .string();
    Write(path, GetParam().begin, GetParam().compressed);
    const DataSet data = ReadDataFile(path, {});
    std::filesystem::remove(path);
    std::istringstream csv(kCsv);
    const DataSet expected = ReadDelimitedData(csv, {});
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_EQ(data.Names, expected.Names);
    EXPECT_EQ(data.Values, expected.Values);
    EXPECT_EQ(data.Rows, 4u);
    EXPECT_EQ(data.RowsDropped, 2u);
    EXPECT_EQ(data.Format, GetParam().format);
    EXPECT_EQ(DescribeDataSet(data),
              std::string("4 rows of 3 variables (") + GetParam().format +
                  "); 2 rows with missing values left out; left out: \u201cid\u201d (row "
                  "numbers), \u201cregion\u201d (text).");
    if (GetParam().begin != readstat_begin_writing_xport) {
        EXPECT_EQ(data.Labels,
                  (std::vector<std::string>{"Item 1 label", "Item 2 label", "Item 3 label"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StatisticalFileTest,
    testing::Values(FormatCase{"Spss", ".sav", readstat_begin_writing_sav, false, "SPSS"},
                    FormatCase{"SpssCompressed", ".zsav", readstat_begin_writing_sav, true, "SPSS"},
                    FormatCase{"Stata", ".DTA", readstat_begin_writing_dta, false, "Stata"},
                    FormatCase{"Sas", ".sas7bdat", readstat_begin_writing_sas7bdat, false, "SAS"},
                    FormatCase{"SasTransport", ".xpt", readstat_begin_writing_xport, false,
                               "SAS transport"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stata's formats before 113, which our reader refuses, are still read through ReadStat here.
TEST(StatisticalFileTest, OldStataFormatsStayWithReadStat) {
    const auto path = (std::filesystem::temp_directory_path() / "tarvodex-test-110.dta").string();
    {
        std::ofstream out(path, std::ios::binary);
        readstat_writer_t* writer = readstat_writer_init();
        readstat_set_data_writer(writer, WriteBytes);
        readstat_writer_set_file_format_version(writer, 110);
        readstat_variable_t* a = readstat_add_variable(writer, "a", READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_t* b = readstat_add_variable(writer, "b", READSTAT_TYPE_DOUBLE, 0);
        ASSERT_EQ(readstat_begin_writing_dta(writer, &out, 4), READSTAT_OK);
        for (int i = 0; i < 4; ++i) {
            readstat_begin_row(writer);
            readstat_insert_double_value(writer, a, i + 0.5);
            readstat_insert_double_value(writer, b, 2.0 * i);
            readstat_end_row(writer);
        }
        ASSERT_EQ(readstat_end_writing(writer), READSTAT_OK);
        readstat_writer_free(writer);
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(in.get(), 110);
    in.close();
    const DataSet data = ReadDataFile(path, {});
    std::filesystem::remove(path);
    ASSERT_EQ(data.FailureMessage, "");
    EXPECT_EQ(data.Names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(data.Values, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 0, 2, 4, 6}));
    EXPECT_EQ(data.Format, "Stata");
}

// A CSV file named .sav is refused for what it is; nothing is returned half-read.
TEST(StatisticalFileTest, RefusesAFileThatIsNotOfItsType) {
    const auto path = (std::filesystem::temp_directory_path() / "tarvodex-test-not.sav").string();
    std::ofstream(path) << kCsv;
    const DataSet data = ReadDataFile(path, {});
    std::filesystem::remove(path);
    EXPECT_EQ(
        data.FailureMessage,
        "\"" + path +
            "\" is not a readable SPSS data file (it does not begin as an SPSS system file does).");
    EXPECT_TRUE(data.Names.empty());
    EXPECT_TRUE(data.Values.empty());
}

// Our reading's texts as ReadStat gives those of a Stata file before format 118 that R or
// ReadStat's writer filled with UTF-8: read as Windows-1252, each UTF-8 character as two or three
// wrong ones.
RawColumns AsWindows1252(RawColumns raw) {
    const TextEncoding windows1252;
    for (auto* texts : {&raw.Names, &raw.Labels})
        for (std::string& text : *texts)
            text = windows1252.ToUtf8(text);
    for (auto& labels : raw.ValueLabels)
        for (auto& [value, label] : labels)
            label = windows1252.ToUtf8(label);
    return raw;
}

// Both readings agree cell by cell, a missing cell (NaN) matching a missing cell. Texts agree
// too, but for one deliberate difference: UTF-8 in a Stata file before format 118 is read as
// UTF-8 here.
void ExpectSameAsReadStat(const std::string& path, bool utf8InOldStata = false) {
    SCOPED_TRACE(path);
    const RawColumns read = ReadStatisticalFile(path);
    const RawColumns ours = utf8InOldStata ? AsWindows1252(read) : read;
    const RawColumns theirs = ReadThroughReadStat(path);
    ASSERT_EQ(ours.FailureMessage, "");
    ASSERT_EQ(theirs.FailureMessage, "");
    EXPECT_EQ(ours.Names, theirs.Names);
    EXPECT_EQ(ours.Labels, theirs.Labels);
    EXPECT_EQ(ours.Text, theirs.Text);
    EXPECT_EQ(ours.ValueLabels, theirs.ValueLabels);
    ASSERT_EQ(ours.Columns.size(), theirs.Columns.size());
    for (std::size_t j = 0; j < ours.Columns.size(); ++j) {
        const auto a = ours.Columns[j];
        const auto b = theirs.Columns[j];
        ASSERT_EQ(a.size(), b.size()) << ours.Names[j];
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE((std::isnan(a[i]) && std::isnan(b[i])) ||
                        std::memcmp(&a[i], &b[i], sizeof(double)) == 0)
                << ours.Names[j] << " row " << i + 1 << ": " << a[i] << " against " << b[i];
    }
}

// The fixtures that PSPP and R's haven wrote (tests/fixtures/packages).
TEST(ReadStatDifferentialTest, FixturesReadAlike) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TARVODEX_FIXTURES_DIR) + "/packages")) {
        const std::string ending = entry.path().extension().string();
        if (ending == ".sav" || ending == ".zsav" || ending == ".dta") {
            ExpectSameAsReadStat(entry.path().string(),
                                 entry.path().filename() == "survey_stata13.dta");
            ++files;
        }
    }
    EXPECT_EQ(files, 11);
}

// ReadStat's writer at every Stata format from 113 on and every SPSS compression, with
// declared missing values, value labels and a label outside ASCII.
struct WrittenCase {
    const char* name;
    const char* ending;
    long version;    // Stata's format; 0 for SPSS
    int compression; // SPSS: READSTAT_COMPRESS_…
};

class ReadStatWrittenTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(ReadStatWrittenTest, ReadsAlike) {
    const auto path =
        (std::filesystem::temp_directory_path() /
         ("tarvodex-differential-" + std::string(GetParam().name) + GetParam().ending))
            .string();
    {
        std::ofstream out(path, std::ios::binary);
        readstat_writer_t* writer = readstat_writer_init();
        readstat_set_data_writer(writer, WriteBytes);
        readstat_label_set_t* labels = readstat_add_label_set(writer, READSTAT_TYPE_INT32, "agree");
        readstat_label_int32_value(labels, 1, "disagree");
        readstat_label_int32_value(labels, 5, "agree");
        readstat_variable_t* item = readstat_add_variable(writer, "item", READSTAT_TYPE_INT32, 0);
        readstat_variable_set_label(item, "Gr\u00f6\u00dfe");
        readstat_variable_set_label_set(item, labels);
        readstat_variable_t* score =
            readstat_add_variable(writer, "score", READSTAT_TYPE_DOUBLE, 0);
        readstat_variable_t* small = readstat_add_variable(writer, "small", READSTAT_TYPE_INT8, 0);
        readstat_variable_t* ratio = readstat_add_variable(writer, "ratio", READSTAT_TYPE_FLOAT, 0);
        readstat_variable_t* name = readstat_add_variable(writer, "name", READSTAT_TYPE_STRING, 12);
        if (GetParam().version == 0) {
            readstat_variable_add_missing_double_value(item, 9);
            readstat_variable_add_missing_double_range(score, 97, 99);
            readstat_writer_set_compression(
                writer, static_cast<readstat_compress_t>(GetParam().compression));
        } else {
            readstat_writer_set_file_format_version(writer, GetParam().version);
        }
        const readstat_error_t begun = GetParam().version == 0
                                           ? readstat_begin_writing_sav(writer, &out, 300)
                                           : readstat_begin_writing_dta(writer, &out, 300);
        ASSERT_EQ(begun, READSTAT_OK);
        for (int i = 0; i < 300; ++i) {
            readstat_begin_row(writer);
            readstat_insert_int32_value(writer, item, i % 7 == 3 ? 9 : 1 + i % 5);
            if (i % 11 == 4)
                readstat_insert_missing_value(writer, score);
            else
                readstat_insert_double_value(writer, score, i % 13 == 0 ? 98 : i * 1.25 - 40);
            readstat_insert_int8_value(writer, small, static_cast<int8_t>(i % 200 - 100));
            readstat_insert_float_value(writer, ratio, static_cast<float>(i) / 3.0f);
            readstat_insert_string_value(writer, name, i % 2 == 0 ? "Z\u00fcrich" : "Bern");
            readstat_end_row(writer);
        }
        ASSERT_EQ(readstat_end_writing(writer), READSTAT_OK);
        readstat_writer_free(writer);
    }
    ExpectSameAsReadStat(path, GetParam().version > 0 && GetParam().version < 118);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ReadStatWrittenTest,
    testing::Values(
        WrittenCase{"Stata113", ".dta", 113, 0}, WrittenCase{"Stata114", ".dta", 114, 0},
        WrittenCase{"Stata115", ".dta", 115, 0}, WrittenCase{"Stata117", ".dta", 117, 0},
        WrittenCase{"Stata118", ".dta", 118, 0}, WrittenCase{"Stata119", ".dta", 119, 0},
        WrittenCase{"SpssPlain", ".sav", 0, READSTAT_COMPRESS_NONE},
        WrittenCase{"SpssBytecode", ".sav", 0, READSTAT_COMPRESS_ROWS},
        WrittenCase{"SpssZlib", ".zsav", 0, READSTAT_COMPRESS_BINARY}),
    [](const auto& info) { return std::string(info.param.name); });

// The files the readers' own tests build byte by byte, big-endian ones among them.
TEST(ReadStatDifferentialTest, BuiltFilesReadAlike) {
    const auto folder = std::filesystem::temp_directory_path();
    for (const bool big : {false, true}) {
        for (const int compression : {0, 1, 2}) {
            const auto path = (folder / ("tarvodex-built-" + std::to_string(big) +
                                         std::to_string(compression) + ".sav"))
                                  .string();
            std::ofstream(path, std::ios::binary) << testing_files::SpssFile(big, compression);
            ExpectSameAsReadStat(path);
            std::filesystem::remove(path);
        }
        for (const int release : {113, 114, 117, 118, 119}) {
            const auto path = (folder / ("tarvodex-built-" + std::to_string(big) +
                                         std::to_string(release) + ".dta"))
                                  .string();
            std::ofstream(path, std::ios::binary) << testing_files::StataFile(big, release);
            ExpectSameAsReadStat(path);
            std::filesystem::remove(path);
        }
    }
}

} // namespace
} // namespace tarvodex::data
