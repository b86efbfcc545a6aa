// SPDX-License-Identifier: MIT
// Starts one program on the X display and reports how long it took to paint
// its window, and how much memory it holds at that moment:
//
//   korvessa_paint_probe [--snapshot FILE] PROGRAM [ARGUMENTS...]
//   -> "first_frame_ms=212.4 vm_rss_kib=61234 vm_hwm_kib=61302"
//
// --snapshot also writes that first frame, the whole window, to FILE as a
// binary PPM image.
//
// The clock starts just before the program is spawned. The frame counts as
// painted once a top-level window shows both the grey window background and
// the orange face of the reader button at points where the fare box layout
// has nothing else. The program is then ended with SIGTERM. Meant for a
// display without a window manager, where top-level windows are the root's
// children. Judges nothing; the driver script gathers and compares.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
    unsigned red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Sample {
    int x = 0, y = 0;  // window pixels, at 96 dpi
    Rgb colour;
};

// Bottom right corner, clear of every control; and inside the button's face,
// off its border, its focus frame and its caption.
const Sample kGreyBackground{370, 335, {192, 192, 192}};
const Sample kOrangeFace{60, 170, {255, 128, 0}};

constexpr auto kPollInterval = std::chrono::microseconds(250);
constexpr auto kGiveUpAfter = std::chrono::seconds(30);

// A window that is mapped but not yet viewable makes XGetImage fail; that only
// means "not painted yet".
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<unsigned>(value * 255 / maximum);
}

std::optional<Rgb> PixelAt(Display* display, Window window, const Sample& sample)
{
    XImage* image = XGetImage(display, window, sample.x, sample.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Rgb colour{Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                     Channel(pixel, image->blue_mask)};
    XDestroyImage(image);
    return colour;
}

bool ShowsFareBox(Display* display, Window window)
{
    return PixelAt(display, window, kGreyBackground) == kGreyBackground.colour &&
           PixelAt(display, window, kOrangeFace) == kOrangeFace.colour;
}

// The top-level windows mapped since the last call.
void CollectMappedWindows(Display* display, std::vector<Window>& windows)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && std::find(windows.begin(), windows.end(), event.xmap.window) == windows.end())
            windows.push_back(event.xmap.window);
    }
}

long StatusFieldKib(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

bool WriteSnapshot(Display* display, Window window, const char* path)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << attributes.width << ' ' << attributes.height << "\n255\n";
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            file.put(static_cast<char>(Channel(pixel, image->red_mask)));
            file.put(static_cast<char>(Channel(pixel, image->green_mask)));
            file.put(static_cast<char>(Channel(pixel, image->blue_mask)));
        }
    }
    XDestroyImage(image);
    return static_cast<bool>(file);
}

void EndProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const char* snapshot = nullptr;
    if (argc > 2 && std::string(argv[1]) == "--snapshot") {
        snapshot = argv[2];
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--snapshot FILE] PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    char** program = argv + first;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "paint_probe: cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program[0], nullptr, nullptr, program, environ) != 0) {
        std::fprintf(stderr, "paint_probe: cannot start %s\n", program[0]);
        return 2;
    }

    // Until a window is mapped there is nothing to look at, so wait on the
    // connection instead of polling the server the program is talking to.
    std::vector<Window> windows;
    Window painted = None;
    const int connection = ConnectionNumber(display);
    while (painted == None) {
        CollectMappedWindows(display, windows);
        const auto found =
            std::find_if(windows.begin(), windows.end(), [&](Window w) { return ShowsFareBox(display, w); });
        if (found != windows.end()) {
            painted = *found;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "paint_probe: %s ended before showing the fare box window\n", program[0]);
            return 1;
        }
        if (now - start > kGiveUpAfter) {
            std::fprintf(stderr, "paint_probe: %s showed no fare box window\n", program[0]);
            EndProgram(pid);
            return 1;
        }
        if (windows.empty()) {
            pollfd events{connection, POLLIN, 0};
            poll(&events, 1, 10);
        } else {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    const Clock::time_point paintedAt = Clock::now();
    const long rss = StatusFieldKib(pid, "VmRSS");
    const long hwm = StatusFieldKib(pid, "VmHWM");
    const bool snapshotWritten = snapshot == nullptr || WriteSnapshot(display, painted, snapshot);
    EndProgram(pid);
    XCloseDisplay(display);
    if (!snapshotWritten) {
        std::fprintf(stderr, "paint_probe: cannot write the snapshot %s\n", snapshot);
        return 1;
    }

    const double ms = std::chrono::duration<double, std::milli>(paintedAt - start).count();
    std::printf("first_frame_ms=%.1f vm_rss_kib=%ld vm_hwm_kib=%ld\n", ms, rss, hwm);
    return 0;
}
