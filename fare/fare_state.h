// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fare rules of the route 216 fare box: one stored-value card and a coin
// slot. Plain functions over one FareState that return the text to show; they
// know nothing of windows and never touch a control.

namespace korvessa {

struct FareState {
    float CardBalance = 0.0f;  // yuan left on the card; whole amounts only
    std::int16_t Fare = 0;     // yuan per ride, as the coin slot compares it
};

// Gives the state its working values: a card holding 10 and a fare of 2.
void InitFareState(FareState& state);

// One swipe of the card over the reader. Takes 2 when at least 2 is left and
// returns the balance text ("卡中还余8元"); otherwise takes nothing and returns
// the refusal that asks for coins. The returned text replaces the balance box.
[[nodiscard]] std::u16string SwipeCard(FareState& state);

// Checks the coin slot's whole text against the fare and returns the message
// to show. Reads the state only: the coin slot never touches the card.
[[nodiscard]] std::u16string CheckCoin(const FareState& state, std::u16string_view coinText);

}  // namespace korvessa
