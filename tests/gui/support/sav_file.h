// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a data file's columns as an SPSS .sav file with ReadStat's writer, so that a test can
// open the same data in both formats: numbers (missing values as system-missing) and text.
#pragma once

#include "data/raw_columns.h"

#include <cmath>
#include <fstream>
#include <readstat.h>
#include <string>
#include <vector>

namespace tarvodex::testing {

inline ssize_t AppendToStream(const void* bytes, size_t length, void* stream) {
    static_cast<std::ofstream*>(stream)->write(static_cast<const char*>(bytes),
                                               static_cast<std::streamsize>(length));
    return static_cast<ssize_t>(length);
}

inline bool WriteSav(const std::string& path, const data::RawColumns& raw,
                     const std::vector<std::vector<std::string>>& texts) {
    std::ofstream out(path, std::ios::binary);
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, AppendToStream);
    std::vector<readstat_variable_t*> variables;
    std::size_t rows = 0;
    for (std::size_t j = 0; j < raw.Names.size(); ++j) {
        // SPSS names hold no blanks: "Item 1" becomes "Item_1", with the name as its label.
        std::string name = raw.Names[j];
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        variables.push_back(readstat_add_variable(
            writer, name.c_str(), raw.Text[j] ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
            raw.Text[j] ? 32 : 0));
        readstat_variable_set_label(variables.back(), raw.Names[j].c_str());
        rows = std::max(rows, raw.Text[j] ? texts[j].size() : raw.Columns[j].size());
    }
    bool written = readstat_begin_writing_sav(writer, &out, static_cast<long>(rows)) == READSTAT_OK;
    for (std::size_t i = 0; written && i < rows; ++i) {
        readstat_begin_row(writer);
        for (std::size_t j = 0; j < raw.Names.size(); ++j) {
            if (raw.Text[j])
                readstat_insert_string_value(writer, variables[j], texts[j][i].c_str());
            else if (std::isnan(raw.Columns[j][i]))
                readstat_insert_missing_value(writer, variables[j]);
            else
                readstat_insert_double_value(writer, variables[j], raw.Columns[j][i]);
        }
        readstat_end_row(writer);
    }
    written = written && readstat_end_writing(writer) == READSTAT_OK;
    readstat_writer_free(writer);
    return written;
}

} // namespace tarvodex::testing
