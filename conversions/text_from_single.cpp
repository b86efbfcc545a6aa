// SPDX-License-Identifier: MIT
#include "text_from_single.h"

#include <array>
#include <charconv>

namespace korvessa {

std::u16string TextFromSingle(float value)
{
    if (value == 0.0f)
        value = 0.0f;  // negative zero shows as "0", with no sign

    // The longest shortest-round-trip float, "-1.17549435e-38", is 15 characters.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::u16string(buffer.data(), result.ptr);
}

}  // namespace korvessa
