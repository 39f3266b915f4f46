// SPDX-License-Identifier: GPL-3.0-or-later
// A correlation matrix as a file: CSV or TSV, the full matrix or its lower triangle, with or
// without the variables' names in a header row and/or a first column (R's write.csv of a matrix
// reads as it is). For researchers who have only a published matrix, not the data.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tarvodex::data {

struct MatrixFile {
    std::vector<std::string> Names; // from the file, else V1, V2, …
    std::vector<double> Matrix;     // p × p, column after column, symmetric
    bool LowerTriangle = false;     // the file held only the lower triangle
    std::string FailureMessage;     // why it is not a correlation matrix; then nothing else is set
};

// Reads and checks a correlation matrix: square (or a lower triangle), every cell a number,
// symmetric within 1e-8, a diagonal of ones within 1e-8, every correlation between −1 and 1, at
// least two variables. `decimalComma` reads 0,35 as 0.35.
MatrixFile ReadCorrelationMatrix(std::istream& in, bool decimalComma = false);
MatrixFile ReadCorrelationMatrixFile(const std::string& path, bool decimalComma = false);

// The checks of a matrix given otherwise (p × p, column after column, p the names' number, every
// value finite): a diagonal of ones and symmetry within 1e-8, every correlation between −1 and 1.
// Makes the matrix exactly symmetric (from the lower triangle alone with `lowerTriangle`);
// returns why it is not a correlation matrix, or an empty text.
std::string CheckCorrelationMatrix(const std::vector<std::string>& names,
                                   std::vector<double>& matrix, bool lowerTriangle = false);

} // namespace tarvodex::data
