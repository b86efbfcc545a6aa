// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvessa {

// The left text followed by the right one, with nothing between them.
[[nodiscard]] inline std::u16string JoinTexts(std::u16string_view left, std::u16string_view right)
{
    std::u16string joined;
    joined.reserve(left.size() + right.size());
    joined.append(left);
    joined.append(right);
    return joined;
}

}  // namespace korvessa
