// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <thread>

class QWidget;

namespace korvessa {

// Work that has the window show, and answer its first input, sooner. Each
// step only loads ahead what the toolkit would otherwise load later on the
// main thread; none changes what the window shows or does. The start-up
// enters it at three points:
//
//   StartUpWork work;            before the application object exists
//   work.ApplicationCreated();   once it does
//   work.FormShown(form);        once the start-up form is shown
//
// Work begun on a thread is waited for at the next point, and by the
// destructor on any other way out. Where no thread can be made, the work
// runs on the caller.
class StartUpWork {
public:
    StartUpWork();
    ~StartUpWork();
    StartUpWork(const StartUpWork&) = delete;
    StartUpWork& operator=(const StartUpWork&) = delete;

    void ApplicationCreated();
    void FormShown(QWidget& form);

private:
    void Begin(std::function<void()> work);
    void Join();

    bool sessionBusConfigured_;
    std::thread thread_;
};

}  // namespace korvessa
