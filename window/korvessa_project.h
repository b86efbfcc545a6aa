// SPDX-License-Identifier: MIT
#pragma once

#include "project.h"

namespace korvessa {

// The program as the runtime starts it: Form1, titled "Korvessa", in Chinese (PRC).
[[nodiscard]] ProjectDescription KorvessaProject();

}  // namespace korvessa
