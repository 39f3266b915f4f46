// SPDX-License-Identifier: GPL-3.0-or-later
// The survey that the default-run benchmarks analyse: the file named by TARVODEX_BENCH_SURVEY (for
// example psych's bfi, 2,436 complete rows × 25 six-category items), else simulated items of that
// shape written to a temporary file for as long as the benchmark runs.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tarvodex::bench {

// 2,436 rows × 25 items with six skewed categories: five factors of five items (loadings .5 to
// .75, factor correlations .2) and two minor factors across them, as personality scales have.
inline std::string SimulatedSurvey() {
    constexpr std::size_t kRows = 2436;
    constexpr std::size_t kItems = 25;
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal;
    const double cuts[] = {-1.5, -0.9, -0.3, 0.3, 1.0};
    std::ostringstream text;
    for (std::size_t j = 0; j < kItems; ++j)
        text << (j == 0 ? "" : ",") << "item" << j + 1;
    text << '\n';
    for (std::size_t i = 0; i < kRows; ++i) {
        const double general = normal(random);
        double factors[5];
        for (double& factor : factors)
            factor = std::sqrt(0.8) * normal(random) + std::sqrt(0.2) * general;
        const double minor[2] = {normal(random), normal(random)};
        for (std::size_t j = 0; j < kItems; ++j) {
            const double loading = 0.5 + 0.05 * static_cast<double>(j % 6);
            const double minorLoading = 0.15 * (j % 3 == 0 ? 1.0 : -1.0);
            const double latent =
                loading * factors[j / 5] + minorLoading * minor[j % 2] +
                std::sqrt(1.0 - loading * loading - minorLoading * minorLoading) * normal(random);
            int category = 1;
            for (const double cut : cuts)
                category += latent > cut ? 1 : 0;
            text << (j == 0 ? "" : ",") << category;
        }
        text << '\n';
    }
    return text.str();
}

class SurveyFile {
public:
    SurveyFile() {
        if (const char* given = std::getenv("TARVODEX_BENCH_SURVEY")) {
            path_ = given;
        } else {
            path_ = (std::filesystem::temp_directory_path() / "tarvodex_bench_survey.csv").string();
            std::ofstream(path_) << SimulatedSurvey();
            written_ = true;
        }
    }
    ~SurveyFile() {
        if (written_)
            std::remove(path_.c_str());
    }
    SurveyFile(const SurveyFile&) = delete;
    SurveyFile& operator=(const SurveyFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool written_ = false;
};

} // namespace tarvodex::bench
