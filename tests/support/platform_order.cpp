// SPDX-License-Identifier: MIT
// Prints the platforms the program would have Qt try, in turn, then the one
// Qt itself starts when given the same command line and environment and
// nothing of the program's:
//
//   korvessa_platform_order [ARG...]
//   -> "program: wayland xcb" and "qt: wayland"

#include "asked.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string tried;
    for (const korvessa::Platform& platform :
         korvessa::WhatWasAsked(argc, argv, korvessa::ReadStartEnvironment()).platforms)
        tried += (tried.empty() ? "" : " ") + platform.request;
    std::printf("program: %s\n", tried.c_str());
    std::fflush(stdout);
    const QGuiApplication application(argc, argv);
    std::printf("qt: %s\n", qPrintable(QGuiApplication::platformName()));
    return 0;
}
