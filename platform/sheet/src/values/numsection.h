// One number section of a format: digit placeholders with their thousands
// separators and scaling, a fraction, an exponent, General, literals.
#pragma once

#include <string>
#include <string_view>

namespace qelxl::detail {

// `x` shown under `section`, its minus sign written when `withSign` and the
// digits shown are not all zero. General shows in `generalWidth` characters
// (kNoWidth: as a formula writes it). `unshowable` is set where the section
// cannot show the number (a percentage beyond the double range).
std::string FormatNumberSection(double x, std::string_view section, bool withSign, int generalWidth,
                                bool& unshowable);

// A text shown under its section: "@" stands for it.
std::string FormatTextSection(const std::string& text, std::string_view section);

// Whether an exponent in the section comes after digits to scale.
bool ExponentHasDigits(std::string_view section);

} // namespace qelxl::detail
