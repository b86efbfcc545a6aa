// SPDX-License-Identifier: MIT
#include "korvessa_project.h"

// Runs the described project; if RunProject returns, the exit status is 0.
int main(int argc, char** argv)
{
    korvessa::RunProject(argc, argv, korvessa::KorvessaProject());
}
