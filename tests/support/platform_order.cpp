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
#include <cstdlib>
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
    // Nothing is left to do: Qt 6.4's Wayland client can deadlock as it
    // tears down (runtime/project.cpp), and keeps some of its memory to the end.
    std::fflush(stdout);
    std::_Exit(0);
}
