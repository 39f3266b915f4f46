// SPDX-License-Identifier: GPL-3.0-or-later
// The data options that the retention command and `fit` share, declared once with one help text
// each: --subjects, --data, --matrix, --columns, --missing, --missing-code, --correlation and
// --decimal-comma. Each command adds its own rules on how they combine.
#pragma once

#include "analysis/prepared_data.h"
#include "data/data_set.h"

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace tarvodex::cli {

struct CliOptions;

// The texts as given; the Read functions turn them into options.
struct DataTexts {
    std::vector<std::string> Columns;
    std::string Missing;
    std::string Correlation;
};

// The declared options that a command ties to others.
struct DataOptionDeclarations {
    CLI::Option* Data = nullptr;
    CLI::Option* Columns = nullptr;
    CLI::Option* Missing = nullptr;
    CLI::Option* MissingCode = nullptr;
    CLI::Option* Correlation = nullptr;
};

DataOptionDeclarations AddDataOptions(CLI::App& app, CliOptions& options, DataTexts& texts);

// --missing's choice into `options`, or why it is not one.
std::string ReadMissing(const std::string& text, CliOptions& options);
// --correlation's value, or why it is not one.
std::string ReadCorrelation(const std::string& text, analysis::Correlation& correlation);

// How the data file is to be read, from the options.
data::DataOptions DataOptionsOf(const CliOptions& options);

} // namespace tarvodex::cli
