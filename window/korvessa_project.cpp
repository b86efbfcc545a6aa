// SPDX-License-Identifier: MIT
#include "korvessa_project.h"

#include "main_window.h"

namespace korvessa {

ProjectDescription KorvessaProject()
{
    return {
        .StartUpObject = [] { return std::make_unique<Form1>(); },
        .Title = u"Korvessa",
        .Locale = 2052,
    };
}

}  // namespace korvessa
