// SPDX-License-Identifier: GPL-3.0-or-later
// The accuracy study's design: conditions from the published comparisons of retention criteria
// (Auerswald & Moshagen, 2019; Lim & Jahng, 2019; Goretzko & Bühner, 2020), each data set drawing
// its condition at random from the levels below, and N rows drawn from that population model.
// A data set's condition and rows come from its own random stream of (seed, index), so any shard
// of the study gives the same data sets as the whole run.
#pragma once

#include "data/data_set.h"

#include <cstdint>
#include <string>

namespace tarvodex::study {

enum class Loadings { Low, Medium, High, Unequal };

struct Condition {
    int Factors = 1;
    int ItemsPerFactor = 5;
    Loadings Level = Loadings::Medium;
    double FactorCorrelation = 0.0;
    bool CrossLoadings = false;
    double MinorShare = 0.0; // of each item's variance, carried by minor factors
    std::size_t Rows = 250;
    int Categories = 0; // 0: continuous
    bool Skewed = false;

    int Items() const { return Factors * ItemsPerFactor; }
};

// The part of the study: the training part chose the rules; the held-out part, with its own seed
// and with levels the training part never saw (6 factors, 7 categories), gives the final figures.
enum class Part { Training, HeldOut };

Condition DrawCondition(Part part, std::uint64_t seed, std::size_t index);

// N rows of the condition's population model (columns x1 … xp); ordinal items are cut at the
// condition's thresholds. A draw in which an item falls into a single category is drawn again.
data::DataSet DrawData(const Condition& condition, std::uint64_t seed, std::size_t index);

std::string LoadingsName(Loadings level);

} // namespace tarvodex::study
