// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvessa {

// One piece of start-up work run on a thread of its own while the main thread
// goes on. Join() waits for it; so does the destructor, so that no path out
// of the start-up leaves it running.
//
// Away from the caller, the thread may not run on the processor the caller
// is on as it starts it, where the process may use another: some kernels
// (virtual machines packing their processors among them) keep a new thread
// beside its creator, where the two take turns instead of running side by
// side. A thread the work starts would inherit that, so such work starts none.
class StartUpAhead {
public:
    enum class Placement { AnyProcessor, AwayFromCaller };

    explicit StartUpAhead(std::function<void()> work, Placement placement = Placement::AnyProcessor);
    ~StartUpAhead();
    StartUpAhead(const StartUpAhead&) = delete;
    StartUpAhead& operator=(const StartUpAhead&) = delete;

    void Join();

private:
    std::thread thread_;
};

// Libraries opened on the start-up thread before Qt opens them while it
// creates the application object, so that Qt finds them loaded and
// relocated. Held until Close(), once the application object exists: by then
// Qt holds the ones it uses, and closing unloads any it did not. A library
// that cannot be opened is left to Qt, which reports it as it would have.
class LibrariesAhead {
public:
    explicit LibrariesAhead(std::vector<std::string> paths);
    ~LibrariesAhead();
    LibrariesAhead(const LibrariesAhead&) = delete;
    LibrariesAhead& operator=(const LibrariesAhead&) = delete;

    void Open();   // on the start-up thread
    void Close();  // after that thread is joined

private:
    std::vector<std::string> paths_;
    std::vector<void*> handles_;
};

// What Qt opens while it creates the application object on an X display:
// the X platform plugin, the cursor library that plugin opens, and the
// plugin of the input method that `inputMethod` (QT_IM_MODULE) names, or of
// the compose table where it names none; nothing for an input method
// without a known plugin. The plugins are this Qt's own: where a plugin path
// is set (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH), Qt may open others.
[[nodiscard]] std::vector<std::string> LibrariesQtOpensOnX(const char* inputMethod);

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
