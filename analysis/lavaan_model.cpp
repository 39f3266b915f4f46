// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/lavaan_model.h"

#include "analysis/solution_report.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvodex::analysis {

namespace {

// lavaan reads a name of letters, digits, dots and underscores that starts with a letter or a
// dot (not a dot and a digit); anything else it cannot parse.
bool IsLavaanName(const std::string& name) {
    // An empty name has no first character, so it is refused before the tests below look at
    // name[0].
    if (name.empty())
        return false;
    // The ranges are plain ASCII and do not depend on the locale, so a name with an accented or
    // other non-ASCII letter is refused.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name[0]) && name[0] != '.')
        return false;
    // ".x1" and a lone "." pass, while ".5x" is refused because a digit follows the dot.
    if (name[0] == '.' && name.size() > 1 && digit(name[1]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || digit(c) || c == '.' || c == '_'; });
}

// The separator goes in front of a part only once there is text before it, so "a" and "b" with " +
// " give "a + b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

} // namespace

LavaanModel WriteLavaanModel(const std::vector<std::string>& names, const Eigen::MatrixXd& pattern,
                             double cut) {
    LavaanModel model;
    // p comes from the names, not from the matrix: `pattern` must have a row for each name, in the
    // same order.
    const auto p = static_cast<Eigen::Index>(names.size());
    const Eigen::Index k = pattern.cols();
    for (const std::string& name : names)
        if (!IsLavaanName(name)) {
            // Both name checks come before any model text is written, so a failure returns with
            // Text still empty.
            model.FailureMessage = "lavaan's model syntax cannot name the variable \"" + name +
                                   "\": give the variables names of letters, digits, dots and "
                                   "underscores that start with a letter.";
            return model;
        }
    for (Eigen::Index f = 0; f < k; ++f)
        if (std::find(names.begin(), names.end(), FactorName(static_cast<int>(f))) != names.end()) {
            // One name for both a variable and a factor would leave the model unable to tell the
            // observed variable from the latent one.
            model.FailureMessage = "A variable is named \"" + FactorName(static_cast<int>(f)) +
                                   "\", as the model names a factor: rename it.";
            return model;
        }
    // This rounded text is only for the notes; the comparisons below use `cut` itself.
    const std::string cutText = NoLeadingZero(cut, 2);
    std::vector<std::vector<Eigen::Index>> items(static_cast<std::size_t>(k));
    std::vector<std::string> leftOut, crossLoadings;
    for (Eigen::Index i = 0; i < p; ++i) {
        Eigen::Index primary = 0;
        pattern.row(i).cwiseAbs().maxCoeff(&primary);
        // The sign plays no part and a loading equal to the cut counts as reaching it. With a cut
        // of 0.3, loadings of 0.62, -0.45 and 0.10 put the item on the first factor and list the
        // second as a cross-loading; largest loadings of 0.25 leave it out.
        if (k == 0 || std::abs(pattern(i, primary)) < cut) {
            leftOut.push_back(names[static_cast<std::size_t>(i)]);
            continue;
        }
        items[static_cast<std::size_t>(primary)].push_back(i);
        for (Eigen::Index f = 0; f < k; ++f)
            if (f != primary && std::abs(pattern(i, f)) >= cut)
                crossLoadings.push_back(names[static_cast<std::size_t>(i)] + " on " +
                                        FactorName(static_cast<int>(f)) + " (" +
                                        NoLeadingZero(pattern(i, f), 2) + ")");
    }
    std::string body;
    std::vector<std::string> single;
    for (Eigen::Index f = 0; f < k; ++f) {
        std::vector<Eigen::Index>& on = items[static_cast<std::size_t>(f)];
        // The largest loading first: lavaan fixes the first item's loading to 1, and a strong
        // item scales the factor best.
        std::stable_sort(on.begin(), on.end(), [&](Eigen::Index a, Eigen::Index b) {
            // Absolute values let a strong negative loading lead. The sort is stable, so items
            // with equal loadings keep the order of the variables.
            return std::abs(pattern(a, f)) > std::abs(pattern(b, f));
        });
        std::vector<std::string> indicators;
        for (const Eigen::Index i : on)
            indicators.push_back(names[static_cast<std::size_t>(i)]);
        if (indicators.size() == 1) {
            // The `continue` keeps the factor out of the model body; its item is named in a note
            // instead, so the user sees where it went.
            single.push_back(FactorName(static_cast<int>(f)) + " (" + indicators[0] + ")");
            continue;
        }
        if (!indicators.empty())
            body += FactorName(static_cast<int>(f)) + " =~ " + Joined(indicators, " + ") + "\n";
    }
    // The notes start with "#", which lavaan skips as a comment, so the whole text can be passed
    // to it as it stands. The number of factors is the solution's, including those that get no
    // line of their own.
    model.Text = "# " + std::to_string(k) + (k == 1 ? " factor" : " factors") +
                 ": each item on the factor of its largest absolute loading, if " + cutText +
                 " or more\n" + body;
    if (!leftOut.empty())
        model.Text +=
            "# Left out, no loading of " + cutText + " or more: " + Joined(leftOut, ", ") + "\n";
    if (!single.empty())
        model.Text +=
            "# Left out, a factor of one item is not identified: " + Joined(single, ", ") + "\n";
    if (!crossLoadings.empty())
        model.Text += "# Cross-loadings of " + cutText +
                      " or more, not in the model: " + Joined(crossLoadings, ", ") + "\n";
    return model;
}

} // namespace tarvodex::analysis
