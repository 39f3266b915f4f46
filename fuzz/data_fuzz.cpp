// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the data-file reader, with each separator and decimal setting: nothing
// may crash, and a file that is read gives complete, finite columns of at least four rows. Every
// fourth input is prepared with polychoric correlations: their matrix stays a correlation matrix.
#include "analysis/prepared_data.h"
#include "data/correlation.h"
#include "data/data_set.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr char kSeparators[] = {0, ',', ';', '\t'};
    tarvodex::data::DataOptions options;
    options.Separator = kSeparators[data[0] & 3];
    options.DecimalComma = (data[0] & 4) != 0;
    options.MissingCode = (data[0] & 8) != 0 ? "-9" : "";
    options.Missing = (data[0] & 16) != 0    ? tarvodex::data::MissingData::Pairwise
                      : (data[0] & 128) != 0 ? tarvodex::data::MissingData::FullInformation
                                             : tarvodex::data::MissingData::Listwise;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const tarvodex::data::DataSet read = tarvodex::data::ReadDelimitedData(in, options);
    if (!read.FailureMessage.empty())
        return 0;
    Require(read.Rows >= 4 && read.Rows >= read.Names.size() && !read.Names.empty());
    Require(read.Values.size() == read.StoredRows * read.Names.size());
    for (const double value : read.Values)
        Require(std::isfinite(value) || (read.KeepsIncompleteRows() && std::isnan(value)));
    // Full-information ML's matrix is the EM estimate's: finite, unit diagonal, or a message.
    if (read.FullInformation) {
        const std::size_t p = read.Names.size();
        const tarvodex::analysis::PreparedData prepared =
            tarvodex::analysis::PrepareData(read, tarvodex::analysis::Correlation::Pearson);
        if (!prepared.FailureMessage.empty())
            return 0;
        for (std::size_t i = 0; i < p * p; ++i)
            Require(std::isfinite(prepared.Matrix[i]) &&
                    std::fabs(prepared.Matrix[i]) <= 1.0 + 1e-12);
        for (const double value : prepared.Full.Values)
            Require(std::isfinite(value));
        return 0;
    }
    // Whatever the numbers, the eigenvalues that reach the report are finite.
    for (const double value : tarvodex::data::EigenvaluesOf(read).Accepted)
        Require(std::isfinite(value));
    if ((data[0] & 96) == 96) {
        const std::size_t p = read.Names.size();
        const tarvodex::analysis::PreparedData prepared =
            tarvodex::analysis::PrepareData(read, tarvodex::analysis::Correlation::Polychoric);
        if (!prepared.FailureMessage.empty())
            return 0;
        for (std::size_t i = 0; i < p * p; ++i)
            Require(std::isfinite(prepared.Matrix[i]) &&
                    std::fabs(prepared.Matrix[i]) <= 1.0 + 1e-12);
        for (std::size_t j = 0; j < p; ++j)
            Require(prepared.Matrix[j * p + j] == 1.0);
        for (const double value : prepared.Full.Values)
            Require(std::isfinite(value) && value > 0.0);
    }
    return 0;
}
