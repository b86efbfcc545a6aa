// SPDX-License-Identifier: MIT
// Times the window's answers to a passenger, from outside the process: the
// time from a click or key press, sent through the XTEST extension, to the
// window showing the result on the X display.
//
//   korvessa_response_probe [--snapshots DIR] ROUNDS PROGRAM [ARGUMENTS...]
//   -> one line for each answer: "swipe_ms=1.84 round=0 step=0"
//                               "box_ms=3.71 round=0 step=0"
//
// Each round starts the program, waits for its first frame, then takes turns
// six times: a click on the reader button, timed until the balance box's
// pixels change (ten yuan pay for five swipes; the sixth shows the refusal),
// and a keystroke into the coin box, timed until a message box is mapped and
// shows its background at all four corners (Qt draws a frame whole, so that
// is the painted box). The box is then answered with Return and the next
// step waits for it to go. The first box of each round is its first ever.
//
// Between one answer shown and the next press the probe waits a passenger's
// pace (kPace), and before the first press a look at the new window
// (kFirstLook), so that each press finds the window at rest, as a person's
// would; these are the passenger's timing, not waits for the program.
// --snapshots writes DIR/start.ppm, DIR/swipe.ppm (after the first swipe)
// and DIR/box.ppm (the first box) from the first round, each once the
// window keeps still. Judges nothing; bench/response.sh and by_turns.sh
// gather the figures.

#include "x_probe.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace korvessa::bench;

namespace {

constexpr int kStepsPerRound = 6;
constexpr auto kPace = std::chrono::milliseconds(150);
constexpr auto kFirstLook = std::chrono::milliseconds(500);
constexpr auto kBound = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::microseconds(100);
constexpr auto kFrame = std::chrono::milliseconds(17);

// Window points: inside the reader button's face, clear of its caption; inside
// the coin box, right of any text typed here; and the balance box's inside.
constexpr int kButtonX = 100, kButtonY = 255;
constexpr int kCoinBoxX = 280, kCoinBoxY = 310;
constexpr int kBalanceX = 131, kBalanceY = 91;
constexpr unsigned kBalanceWidth = 211, kBalanceHeight = 35;

const Rgb kBoxBackground{239, 239, 239};

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls until `done` holds or kBound passes; says what it waited for then.
template <typename Done>
bool PollUntil(const char* what, Done done)
{
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > kBound) {
            std::fprintf(stderr, "response_probe: gave up waiting for %s\n", what);
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

class Passenger {
public:
    Passenger(Display* display, Window window) : display_(display), window_(window) {}

    void Click(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = None;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XFlush(display_);
    }
    void Release() { XTestFakeButtonEvent(display_, 1, False, CurrentTime); }
    void Press(KeySym key) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime); }
    void Lift(KeySym key) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime); }

private:
    Display* display_;
    Window window_;
};

// The answer shows in the part that changed first; the rest of the window,
// such as the button drawn released, may follow a frame later. A snapshot
// is taken once two looks a frame apart agree, so that it is the same from
// one run to the next.
void WriteStillSnapshot(Display* display, Window window, const std::string& path)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return;
    const auto width = static_cast<unsigned>(attributes.width), height = static_cast<unsigned>(attributes.height);
    std::vector<unsigned long> last = AreaPixels(display, window, 0, 0, width, height);
    (void)PollUntil("the window to keep still for a snapshot", [&] {
        std::this_thread::sleep_for(kFrame);
        std::vector<unsigned long> now = AreaPixels(display, window, 0, 0, width, height);
        const bool still = now == last;
        last = std::move(now);
        return still;
    });
    WriteSnapshot(display, window, path.c_str());
}

bool BoxPainted(Display* display, Window box)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, box, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    const int right = attributes.width - 3, bottom = attributes.height - 3;
    return Shows(display, box, {{2, 2, kBoxBackground}, {right, 2, kBoxBackground}, {2, bottom, kBoxBackground},
                                {right, bottom, kBoxBackground}});
}

// One round; false when something did not show within the bound.
bool RunRound(Display* display, char** program, int round, const char* snapshots)
{
    const pid_t pid = Spawn(program);
    if (pid == 0) {
        std::fprintf(stderr, "response_probe: cannot start %s\n", program[0]);
        return false;
    }
    std::vector<Window> mapped;
    const Window window = WaitForFareBox(display, pid, program[0], mapped);
    if (window == None)
        return false;
    const std::string folder = snapshots != nullptr ? snapshots : "";
    const bool snap = snapshots != nullptr && round == 0;
    if (snap)
        WriteStillSnapshot(display, window, folder + "/start.ppm");
    Passenger passenger(display, window);
    std::this_thread::sleep_for(kFirstLook);
    bool ok = true;
    for (int step = 0; ok && step < kStepsPerRound; ++step) {
        std::this_thread::sleep_for(kPace);
        const std::vector<unsigned long> before =
            AreaPixels(display, window, kBalanceX, kBalanceY, kBalanceWidth, kBalanceHeight);
        passenger.Click(kButtonX, kButtonY);
        passenger.Release();
        XFlush(display);
        const Clock::time_point clicked = Clock::now();
        ok = PollUntil("the balance box to change", [&] {
            return AreaPixels(display, window, kBalanceX, kBalanceY, kBalanceWidth, kBalanceHeight) != before;
        });
        if (!ok)
            break;
        std::printf("swipe_ms=%.2f round=%d step=%d\n", MsSince(clicked), round, step);
        if (snap && step == 0)
            WriteStillSnapshot(display, window, folder + "/swipe.ppm");

        std::this_thread::sleep_for(kPace);
        passenger.Click(kCoinBoxX, kCoinBoxY);
        passenger.Release();
        XFlush(display);
        std::this_thread::sleep_for(kPace);
        CollectMapped(display, mapped);
        passenger.Press(XK_2);
        XFlush(display);
        const Clock::time_point pressed = Clock::now();
        Window box = None;
        ok = PollUntil("a message box to show", [&] {
            CollectMapped(display, mapped);
            for (const Window candidate : mapped) {
                if (candidate != window && BoxPainted(display, candidate))
                    box = candidate;
            }
            return box != None;
        });
        if (!ok)
            break;
        const double boxMs = MsSince(pressed);
        passenger.Lift(XK_2);
        std::printf("box_ms=%.2f round=%d step=%d\n", boxMs, round, step);
        if (snap && step == 0)
            WriteStillSnapshot(display, box, folder + "/box.ppm");

        std::this_thread::sleep_for(kPace);
        passenger.Press(XK_Return);
        passenger.Lift(XK_Return);
        XFlush(display);
        ok = PollUntil("the message box to close", [&] {
            CollectMapped(display, mapped);
            return std::find(mapped.begin(), mapped.end(), box) == mapped.end();
        });
    }
    std::fflush(stdout);
    EndProgram(display, pid, window, mapped);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const char* snapshots = nullptr;
    if (argc > 2 && std::string(argv[1]) == "--snapshots") {
        snapshots = argv[2];
        first = 3;
    }
    if (argc <= first + 1) {
        std::fprintf(stderr, "usage: %s [--snapshots DIR] ROUNDS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[first]);
    char** program = argv + first + 1;
    Display* display = OpenProbeDisplay();
    if (display == nullptr) {
        std::fprintf(stderr, "response_probe: cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }
    int dummy = 0;
    if (!XTestQueryExtension(display, &dummy, &dummy, &dummy, &dummy)) {
        std::fprintf(stderr, "response_probe: the display has no XTEST extension\n");
        return 2;
    }
    for (int round = 0; round < rounds; ++round) {
        if (!RunRound(display, program, round, snapshots))
            return 1;
    }
    XCloseDisplay(display);
    return 0;
}
