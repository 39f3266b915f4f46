// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/data_set.h"

#include "data/raw_columns.h"
#include "engine/counted.h"
#include "engine/number_format.h"

namespace tarvodex::data {

DataSet ReadDelimitedData(std::istream& in, const DataOptions& options) {
    return SelectVariables(ReadDelimitedColumns(in, options), options);
}

DataSet ReadDataFile(const std::string& path, const DataOptions& options) {
    return SelectVariables(ReadColumnsFromFile(path, options), options);
}

std::string DescribeDataSet(const DataSet& data) {
    std::string text = engine::WithThousands(data.Rows) + (data.Rows == 1 ? " row" : " rows") +
                       " of " + engine::WithThousands(data.Names.size()) +
                       (data.Names.size() == 1 ? " variable" : " variables") + " (" + data.Format +
                       ")";
    // With full-information ML the rows without any value are left out, not kept.
    const std::size_t empty = data.FullInformation ? data.StoredRows - data.Rows : 0;
    const std::size_t incomplete = data.RowsDropped - empty;
    const std::string rows =
        engine::WithThousands(incomplete) + (incomplete == 1 ? " row" : " rows");
    if (data.Pairwise)
        text += "; pairwise deletion: N is the fewest rows two variables share";
    if (data.FullInformation)
        text += "; full-information maximum likelihood: N is the rows with any value";
    if (incomplete > 0)
        text += data.KeepsIncompleteRows() ? "; " + rows + " with missing values kept"
                                           : "; " + rows + " with missing values left out";
    if (empty > 0)
        text += "; " + engine::WithThousands(empty) + (empty == 1 ? " row" : " rows") +
                " without any value left out";
    std::vector<std::string> leftOut;
    if (data.RowLabels)
        leftOut.push_back("the first column, whose header is empty (row names)");
    if (!data.RowNumberColumn.empty())
        leftOut.push_back(Quoted(data.RowNumberColumn) + " (row numbers)");
    for (const std::string& name : data.TextColumns)
        leftOut.push_back(Quoted(name) + " (text)");
    if (!leftOut.empty()) {
        text += "; left out: ";
        for (std::size_t i = 0; i < leftOut.size(); ++i)
            text += (i > 0 ? ", " : "") + leftOut[i];
    }
    return text + ".";
}

} // namespace tarvodex::data
