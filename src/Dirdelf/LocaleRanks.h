#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The ranks of texts in the alphabetical order of the tree (TTextCollator, case-sensitive):
// a text that orders before another has a lower rank, texts the order holds equal share
// one. Equal texts share one collation key, so repeated texts cost little. For
// TReportSettings::Ranks.
std::vector<std::size_t> LocaleRanks(const std::vector<std::string>& texts);
