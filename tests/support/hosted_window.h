// SPDX-License-Identifier: MIT
#pragma once

#include "form.h"
#include "korvessa_project.h"
#include "message_box_closer.h"

#include <QString>
#include <QTest>
#include <QWindow>

#include <memory>

// The program's real window, opened inside a test's own application object
// the way the program opens it, with every message box it shows answered.
// Call PrepareHostApplication() once, in initTestCase().
class HostedWindow {
public:
    HostedWindow() : form_(korvessa::OpenStartUpForm(korvessa::KorvessaProject())) {}

    // Shown and active, so that keys reach it as they do on a desktop.
    [[nodiscard]] bool Activate()
    {
        if (!QTest::qWaitForWindowExposed(form_.get()))
            return false;
        form_->activateWindow();
        return QTest::qWaitForWindowActive(form_.get());
    }

    [[nodiscard]] korvessa::Form& Form() const { return *form_; }
    [[nodiscard]] QWindow* Window() const { return form_->windowHandle(); }
    [[nodiscard]] MessageBoxCloser& Boxes() { return closer_; }

    template <class Control>
    [[nodiscard]] Control* Find(const char* name) const
    {
        auto* control = form_->findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr)
            qFatal("the window has no control named %s", name);
        return control;
    }

private:
    MessageBoxCloser closer_;  // outlives the form, whose boxes it answers
    std::unique_ptr<korvessa::Form> form_;
};

namespace hosted_window_detail {

inline QtMessageHandler& TestLogger()
{
    static QtMessageHandler logger = nullptr;
    return logger;
}

// The offscreen platform warns about every message box it shows, which would
// bury every other line of a test's output.
inline void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    TestLogger()(type, context, message);
}

}  // namespace hosted_window_detail

// Names the application and installs its locale and fonts, as the program does.
inline void PrepareHostApplication()
{
    hosted_window_detail::TestLogger() = qInstallMessageHandler(hosted_window_detail::DropSizeHintWarnings);
    korvessa::PrepareApplication(korvessa::KorvessaProject());
}

// A window for a test that keeps one open, shown and active; null when it
// never became active.
[[nodiscard]] inline std::unique_ptr<HostedWindow> ActiveHostedWindow()
{
    auto window = std::make_unique<HostedWindow>();
    if (!window->Activate())
        window.reset();
    return window;
}
