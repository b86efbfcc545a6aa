// SPDX-License-Identifier: MIT
#pragma once

#include "fare_state.h"

// A FareState as the window's Load leaves it: InitFareState run on it.
inline korvessa::FareState StartedState()
{
    korvessa::FareState state;
    korvessa::InitFareState(state);
    return state;
}
