// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <thread>

namespace korvessa {

// One piece of start-up work run on a thread of its own while the main thread
// goes on. Join() waits for it; so does the destructor, so that no path out
// of the start-up leaves it running.
class StartUpAhead {
public:
    explicit StartUpAhead(std::function<void()> work);
    ~StartUpAhead();
    StartUpAhead(const StartUpAhead&) = delete;
    StartUpAhead& operator=(const StartUpAhead&) = delete;

    void Join();

private:
    std::thread thread_;
};

// Loads fontconfig's configuration and font list, which the font database
// otherwise loads on the main thread when the window first needs a font.
// Safe beside the application object's creation: fontconfig initializes once
// however many threads ask.
void LoadFontConfiguration();

// Connects to the session bus, which the accessibility bridge and an input
// method otherwise open on the main thread while the window is set up. Qt
// keeps the one connection for the process. Only where a session bus is
// configured (SessionBusConfigured), and after the application object exists.
void ConnectSessionBus();

}  // namespace korvessa
