// The error trail's name of the Monte Carlo class, shared by the files the
// class is split over.
#pragma once

#include <string_view>

namespace qelopt3 {

inline constexpr std::string_view MONTE_CARLO_CLASS = "qelopt3.c_MonteCarlo.";

} // namespace qelopt3
