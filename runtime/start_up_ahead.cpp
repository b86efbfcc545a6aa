// SPDX-License-Identifier: MIT
#include "start_up_ahead.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace korvessa {

namespace {

// Every processor the caller may use but the one it is on, or nothing where
// that leaves none. (pthread_getaffinity_np rather than sched_getaffinity:
// the same call, but its code shares pages of libc the start-up touches
// anyway, where sched_getaffinity's would map 64 KiB more of it.)
std::optional<cpu_set_t> ProcessorsButCallers()
{
    const int here = sched_getcpu();
    cpu_set_t processors;
    if (here < 0 || pthread_getaffinity_np(pthread_self(), sizeof processors, &processors) != 0)
        return std::nullopt;
    CPU_CLR(static_cast<std::size_t>(here), &processors);
    if (CPU_COUNT(&processors) == 0)
        return std::nullopt;
    return processors;
}

}  // namespace

StartUpAhead::StartUpAhead(std::function<void()> work, Placement placement)
{
    const std::optional<cpu_set_t> elsewhere =
        placement == Placement::AwayFromCaller ? ProcessorsButCallers() : std::nullopt;
    // The thread moves itself before the work begins; where it cannot, the
    // work runs where the thread is.
    thread_ = std::thread([work = std::move(work), elsewhere] {
        if (elsewhere)
            (void)pthread_setaffinity_np(pthread_self(), sizeof *elsewhere, &*elsewhere);
        work();
    });
}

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
