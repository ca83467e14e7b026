// Rounding as the original runtime rounds: halves go to the even neighbour.
#pragma once

namespace qel {

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x);

// Rounds to `digits` decimal places, halves to even, judged on the decimal
// value the number prints as (so 2.675 rounds to 2.68 when it prints as 2.675
// with 15 significant digits). digits may be 0 to 15.
double RoundHalfEven(double x, int digits);

// Rounds halves away from zero, as worksheet ROUND does.
double RoundHalfAway(double x, int digits);

} // namespace qel
