// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace korvessa::fuzz {

// A second reading of the rules NumberFromText states, written to be easy to
// check by eye rather than fast: drop every blank, then match the decimal or
// the radix form at the start with a regular expression, and let the standard
// library convert what matched. It shares no code with NumberFromText.
struct SimpleReading {
    enum class Kind {
        Exact,       // value is the reading
        OutOfRange,  // a decimal number beyond a double's range; only its sign is known
    };
    Kind kind = Kind::Exact;
    double value = 0.0;  // for OutOfRange: -1.0 or +1.0, the sign
};

[[nodiscard]] SimpleReading ReadSimply(std::u16string_view text);

}  // namespace korvessa::fuzz
