// SPDX-License-Identifier: MIT
#include "project.h"

#include "accessible_controls.h"
#include "bare_session.h"
#include "compose_table.h"
#include "display_check.h"
#include "font_fallback.h"
#include "form.h"
#include "message_box.h"
#include "start_up_ahead.h"
#include "toolkit_translations.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace korvessa {
namespace {

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

QLocale LocaleFromId(int localeId)
{
    switch (localeId) {
    case 2052:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case 1033:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return QLocale::system();
}

// Ends the process with the event loop's status while Qt is still set up.
// On Wayland, Qt 6.4 can deadlock tearing down its connection: the display's
// destructor waits for its event thread, which waits for a read the main
// thread prepared and never makes, and the process outlives its window.
// Nothing is left to save, and the system takes back the rest.
[[noreturn]] void EndBeforeTeardown(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // what the end of the process would have checked
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

// Runs the work once, a moment after the window's first paint: long enough
// that it neither delays that frame nor counts in what the window holds when
// it opens, and long before a passenger can read the window and press.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work) : work_(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(kMoment, this, work_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr std::chrono::milliseconds kMoment{100};
    std::function<void()> work_;
};

int RunEventLoop(int argc, char** argv, const ProjectDescription& project, StartUpAhead& ahead,
                 LibrariesAhead& libraries)
{
    // Asked before CreateApplication, which names no bus where there is none.
    const bool busConfigured =
        SessionBusConfigured(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
    const std::unique_ptr<QApplication> application = CreateApplication(argc, argv);
    // The font fallback, next, is the first to ask fontconfig.
    ahead.Join();
    libraries.Close();
    std::optional<StartUpAhead> sessionBus;
    if (busConfigured)
        sessionBus.emplace(ConnectSessionBus);
    PrepareApplication(project);
    const std::unique_ptr<Form> form = OpenStartUpForm(project);
    // The toolkit's texts, the first message box, which would otherwise take
    // longer than a frame to show, and the compose table, which would
    // otherwise be compiled on the first key typed into the coin box.
    const AfterFirstPaint prepare(*form, [&form] {
        EnsureToolkitTranslations();
        PrepareMessageBoxes(*form);
        (void)LoadComposeTableOnFirstTextFocus();
    });
    const int status = QApplication::exec();
    sessionBus.reset();
    if (QApplication::platformName() == QLatin1String("wayland"))
        EndBeforeTeardown(status);
    return status;
}

}  // namespace

void PrepareApplication(const ProjectDescription& project)
{
    // The title goes into the application name, not the display name: Qt
    // appends a display name to every window title on Linux.
    QApplication::setApplicationName(QString::fromStdU16String(project.Title));
    const QLocale locale = LocaleFromId(project.Locale);
    QLocale::setDefault(locale);
    InstallFontFallbacks();
    InstallAccessibleControls();
}

std::unique_ptr<Form> OpenStartUpForm(const ProjectDescription& project)
{
    std::unique_ptr<Form> form = project.StartUpObject();
    emit form->Load();
    form->show();
    return form;
}

void RunProject(int argc, char** argv, const ProjectDescription& project)
{
    // One heap for every thread: the start-up's threads would otherwise each
    // keep an arena of their own, resident memory for a few allocations.
    mallopt(M_ARENA_MAX, 1);
    // While the display is checked and the application object is made, a
    // thread on another processor opens the plugins Qt is about to open,
    // which then only wait for it, and loads fontconfig, which Qt needs after.
    const bool ownPlugins = IsSet(std::getenv("QT_PLUGIN_PATH")) || IsSet(std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
    LibrariesAhead libraries(QtWillDrawOnX(argc, argv) && !ownPlugins
                                 ? LibrariesQtOpensOnX(std::getenv("QT_IM_MODULE"))
                                 : std::vector<std::string>());
    StartUpAhead ahead(
        [&libraries] {
            libraries.Open();
            LoadFontConfiguration();
        },
        StartUpAhead::Placement::AwayFromCaller);
    // One line and status 1 instead of Qt's abort when there is no screen.
    const std::string missing = MissingDisplay(argc, argv);
    if (!missing.empty()) {
        ahead.Join();
        libraries.Close();
        std::fprintf(stderr, "%s needs a graphical display, but %s.\n",
                     QString::fromStdU16String(project.Title).toUtf8().constData(), missing.c_str());
        std::exit(1);
    }
    std::exit(RunEventLoop(argc, argv, project, ahead, libraries));
}

}  // namespace korvessa
