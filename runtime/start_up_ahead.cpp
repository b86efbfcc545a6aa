// SPDX-License-Identifier: MIT
#include "start_up_ahead.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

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

void LoadFontConfiguration()
{
    FcInit();
}

void ConnectSessionBus()
{
    (void)QDBusConnection::sessionBus().isConnected();
}

}  // namespace korvessa
