// SPDX-License-Identifier: MIT
#include "start_up_ahead.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <string_view>
#include <utility>

namespace korvessa {

StartUpAhead::StartUpAhead(std::function<void()> work) : thread_(std::move(work)) {}

StartUpAhead::~StartUpAhead()
{
    Join();
}

void StartUpAhead::Join()
{
    if (thread_.joinable())
        thread_.join();
}

LibrariesAhead::LibrariesAhead(std::vector<std::string> paths) : paths_(std::move(paths)) {}

LibrariesAhead::~LibrariesAhead()
{
    Close();
}

void LibrariesAhead::Open()
{
    // The flags Qt opens its plugins with, so that its own open only counts
    // another user.
    for (const std::string& path : paths_)
        if (void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL))
            handles_.push_back(handle);
}

void LibrariesAhead::Close()
{
    for (void* handle : handles_)
        dlclose(handle);
    handles_.clear();
}

std::vector<std::string> LibrariesQtOpensOnX(const char* inputMethod)
{
    const std::string_view method = inputMethod != nullptr ? inputMethod : "";
    const char* inputPlugin = nullptr;
    if (method.empty() || method == "compose")
        inputPlugin = "libcomposeplatforminputcontextplugin.so";
    else if (method == "fcitx" || method == "fcitx5")
        inputPlugin = "libfcitx5platforminputcontextplugin.so";
    else if (method == "ibus")
        inputPlugin = "libibusplatforminputcontextplugin.so";
    if (inputPlugin == nullptr)
        return {};
    const std::string plugins = KORVESSA_QT_PLUGIN_DIR;
    return {plugins + "/platforms/libqxcb.so", "libXcursor.so.1", plugins + "/platforminputcontexts/" + inputPlugin};
}

void LoadFontConfiguration()
{
    FcInit();
}

void ConnectSessionBus()
{
    (void)QDBusConnection::sessionBus().isConnected();
}

}  // namespace korvessa
