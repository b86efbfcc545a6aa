// SPDX-License-Identifier: MIT
#include "fare_state.h"

#include "join_texts.h"
#include "text_from_single.h"

namespace korvessa {
namespace {

// The swipe keeps its own single-precision price, separate from the integer
// Fare that the coin slot compares; both are 2.
constexpr float kSwipePrice = 2.0f;

constexpr std::u16string_view kBalancePrefix = u"卡中还余";
constexpr std::u16string_view kInsufficientPrefix = u"余额不足，卡中还剩";
constexpr std::u16string_view kYuan = u"元";
constexpr std::u16string_view kSemicolon = u"；";
constexpr std::u16string_view kPayAtCoinSlot = u"请从投币口投入2元";

}  // namespace

std::u16string SwipeCard(FareState& state)
{
    if (state.CardBalance >= kSwipePrice) {
        state.CardBalance = state.CardBalance - kSwipePrice;
        return JoinTexts(JoinTexts(kBalancePrefix, TextFromSingle(state.CardBalance)), kYuan);
    }
    std::u16string refusal = JoinTexts(kInsufficientPrefix, TextFromSingle(state.CardBalance));
    refusal = JoinTexts(refusal, kYuan);
    refusal = JoinTexts(refusal, kSemicolon);
    return JoinTexts(refusal, kPayAtCoinSlot);
}

}  // namespace korvessa
