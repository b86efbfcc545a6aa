// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvessa {

// Writes a single-precision number as text for display.
//
// A whole number from 0 to 10 gives its decimal digits alone ("8", "0", "10");
// negative zero counts as 0. Any other value gives the shortest text that reads
// back to the same float, with "." as the decimal point whatever the locale:
// "0.5", "-3", "1e+20", "inf", "-inf", "nan".
//
// Never throws.
[[nodiscard]] std::u16string TextFromSingle(float value);

}  // namespace korvessa
