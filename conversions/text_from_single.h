// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvessa {

// Writes a single-precision number as text for display: the shortest text
// that reads back to the same float, in digits or with an exponent, whichever
// is shorter (digits when they tie), with "." as the decimal point whatever
// the locale. So a whole number gives its decimal digits alone, with no sign,
// point or leading zero, unless an exponent is shorter: "8", "0", "10",
// "123456", but "1e+05" and "1e+20". Others: "0.5", "-3", "inf", "-inf",
// "nan". Negative zero counts as 0.
//
// Throws nothing but std::bad_alloc, for the text itself.
[[nodiscard]] std::u16string TextFromSingle(float value);

}  // namespace korvessa
