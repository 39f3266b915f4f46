// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarvodex::engine {

// One eigenvalue with its asymptotic standard error and 95% confidence interval, in the column
// order of the report. Values are full doubles; only the report rounds them.
struct IntervalRow {
    double Eigenvalue = 0.0;
    double StdError = 0.0;
    double Lower = 0.0;
    double Upper = 0.0;
};

} // namespace tarvodex::engine
