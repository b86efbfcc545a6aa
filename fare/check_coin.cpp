// SPDX-License-Identifier: MIT
#include "fare_state.h"

#include "number_from_text.h"

namespace korvessa {
namespace {

// The comma here is the ASCII one, unlike the fullwidth commas of the card texts.
constexpr std::u16string_view kCoinsAccepted = u"投币成功,欢迎乘坐216路公交车";
constexpr std::u16string_view kPayTwoYuan = u"请投入2元";

}  // namespace

std::u16string CheckCoin(const FareState& state, std::u16string_view coinText)
{
    // Exact comparison on purpose: "2", "2.0" and "02" are the fare, "2.0001" is not.
    const double amount = NumberFromText(coinText);
    const double fare = static_cast<double>(state.Fare);
    return std::u16string(amount == fare ? kCoinsAccepted : kPayTwoYuan);
}

}  // namespace korvessa
