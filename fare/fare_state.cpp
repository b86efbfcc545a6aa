// SPDX-License-Identifier: MIT
#include "fare_state.h"

namespace korvessa {

void InitFareState(FareState& state)
{
    state.CardBalance = 10.0f;
    state.Fare = 2;
}

}  // namespace korvessa
