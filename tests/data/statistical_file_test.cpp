// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics packages' files, written here with ReadStat's own writer: every format gives the
// data that the same table as CSV gives, SPSS's user-defined missing values drop their rows, and
// variable labels come along. (ReadStat 1.1.8's writer of SPSS portable files crashes, so .por is
// read but not written here.)
#include "data/data_set.h"
#include "data/statistical_file.h"

#include <cmath>
#include <cstdio>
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

// A CSV file named .sav is refused for what it is; nothing is returned half-read.
TEST(StatisticalFileTest, RefusesAFileThatIsNotOfItsType) {
    const auto path = (std::filesystem::temp_directory_path() / "tarvodex-test-not.sav").string();
    std::ofstream(path) << kCsv;
    const DataSet data = ReadDataFile(path, {});
    std::filesystem::remove(path);
    EXPECT_EQ(data.FailureMessage,
              "\"" + path + "\" is not a readable SPSS data file (Unable to read from file).");
    EXPECT_TRUE(data.Names.empty());
    EXPECT_TRUE(data.Values.empty());
}

} // namespace
} // namespace tarvodex::data
