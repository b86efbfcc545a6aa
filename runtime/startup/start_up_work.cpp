// SPDX-License-Identifier: MIT
#include "start_up_work.h"

#include "application.h"
#include "message_box_setup.h"

#include <QDBusConnection>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace korvessa {
namespace {

// Once the widget has painted, and a moment later, so that the work neither
// delays that frame nor counts in what the window holds when it opens; long
// before anybody can read the window and press anything.
void AfterFirstPaint(QWidget& widget, std::function<void()> work)
{
    class Watcher : public QObject {
    public:
        Watcher(QWidget& watched, std::function<void()> todo) : QObject(&watched), work_(std::move(todo))
        {
            watched.installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(std::chrono::milliseconds(100), this, [this] {
                    work_();
                    deleteLater();
                });
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> work_;
    };
    new Watcher(widget, std::move(work));
}

}  // namespace

StartUpWork::StartUpWork()
    // Asked before the application object exists, which names no bus where
    // there is none.
    : sessionBusConfigured_(
          SessionBusConfigured(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR")))
{
    // fontconfig's configuration and font list, which Qt's font database
    // reads on the main thread when the form first needs a font. fontconfig
    // initialises once however many threads ask, so this is safe beside the
    // application object's creation.
    Begin([] { FcInit(); });
}

StartUpWork::~StartUpWork()
{
    Join();
}

void StartUpWork::ApplicationCreated()
{
    Join();
    // The connection that the accessibility bridge and an input method
    // otherwise open on the main thread while the form is set up. Qt keeps
    // one for the process.
    if (sessionBusConfigured_)
        Begin([] { (void)QDBusConnection::sessionBus().isConnected(); });
}

void StartUpWork::FormShown(QWidget& form)
{
    Join();  // the session bus: connected long since, as a rule
    // The first message box would otherwise load the OK button's icon, the
    // image plugins that read it and the box's glyphs while the user waits.
    QPointer<QWidget> window(&form);
    AfterFirstPaint(form, [window] {
        if (window)
            PrepareMessageBoxes(*window);
    });
}

void StartUpWork::Begin(std::function<void()> work)
{
    try {
        thread_ = std::thread(work);
    } catch (const std::system_error&) {
        work();
    }
}

void StartUpWork::Join()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace korvessa
