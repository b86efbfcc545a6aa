// SPDX-License-Identifier: MIT
// Where the start-up time goes, step by step, in the program and in the floor:
//
//   korvessa_startup_steps program|floor
//   -> "start_ms=9.4 fonts_ms=6.8 setup_ms=0.2 window_ms=7.5 painted_ms=6.9"
//
// The program's steps are RunProject's, through the same calls. start:
// StartApplication (what was asked read, the guard, the session's
// environment, the displays probed, the application object), or the floor's
// bare QApplication. fonts: Qt's font database, which any window with text
// loads; asked for here first, so that the steps after it compare like with
// like. setup: PrepareApplication (name, locale, the font fallback's pick)
// or the floor's two font substitutions. window: OpenStartUpForm (Form1
// from form1.ui, the picked faces named, its Load, show), the guard's end
// and the start-up work scheduled, or the same form set up on a bare
// QWidget, and show. painted: until the first paint of the window has been
// handled. Run each in a fresh process, on a display.

#include "application.h"
#include "floor_window.h"
#include "form.h"
#include "korvessa_project.h"
#include "project.h"
#include "start_up_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

class FirstPaint : public QObject {
public:
    [[nodiscard]] bool Seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        seen_ = seen_ || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

class Stopwatch {
public:
    double Lap()
    {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        return ms;
    }

private:
    Clock::time_point last_ = Clock::now();
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "program" && mode != "floor") {
        std::fprintf(stderr, "usage: %s program|floor\n", argv[0]);
        return 2;
    }
    const bool program = mode == "program";

    Stopwatch stopwatch;
    const korvessa::ProjectDescription project = korvessa::KorvessaProject();
    const std::unique_ptr<QApplication> application =
        program ? korvessa::StartApplication(argc, argv, "Korvessa") : std::make_unique<QApplication>(argc, argv);
    const double startMs = stopwatch.Lap();
    (void)QFontDatabase::families();
    const double fontsMs = stopwatch.Lap();

    if (program)
        korvessa::PrepareApplication(project);
    else
        korvessa::bench::NameFloorFaces();
    const double setupMs = stopwatch.Lap();

    FirstPaint firstPaint;
    std::unique_ptr<QWidget> window;
    if (program) {
        window = korvessa::OpenStartUpForm(project);
        korvessa::EndStartAtFirstFrame(*window);
        korvessa::ScheduleStartUpWork(*window);
    } else {
        window = korvessa::bench::MakeFloorWindow();
        window->show();
    }
    window->installEventFilter(&firstPaint);
    const double windowMs = stopwatch.Lap();
    while (!firstPaint.Seen())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double paintedMs = stopwatch.Lap();

    std::printf("start_ms=%.2f fonts_ms=%.2f setup_ms=%.2f window_ms=%.2f painted_ms=%.2f\n", startMs, fontsMs,
                setupMs, windowMs, paintedMs);
    return 0;
}
