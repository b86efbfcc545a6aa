// SPDX-License-Identifier: MIT
#include "x_probe.h"

#include <X11/Xutil.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

// POSIX leaves this declaration to the program. Spawn hands it on, so the child sees the probe's
// own environment, DISPLAY included.
extern char** environ;

namespace korvessa::bench {
namespace {

// Points are relative to the window's top left corner. Both must match, so a window that has its
// background but not yet its button does not count as painted.
const Sample kGreyBackground{370, 335, {192, 192, 192}};
const Sample kOrangeFace{60, 170, {255, 128, 0}};

// The pause between two looks at a mapped window; a longer one would report the first frame later.
constexpr auto kPollInterval = std::chrono::microseconds(250);
constexpr auto kGiveUpAfter = std::chrono::seconds(30);
constexpr auto kServerLetGoWithin = std::chrono::seconds(5);

// A window that is mapped but not yet viewable makes XGetImage fail; that only
// means "not painted yet".
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the probe. With this one the failed call returns null or
    // zero, which the callers test.
    return 0;
}

// Scales one colour channel to 0..255 whatever its width in the pixel. With mask 0xF800 the shift
// is 11 and the maximum 31, so a field of 16 gives 16 * 255 / 31 = 131; an 8-bit channel comes out
// unchanged.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
    // An empty mask would make the shift as wide as the type and the maximum zero, a division by
    // zero.
    if (mask == 0)
        return 0;
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<unsigned>(value * 255 / maximum);
}

}  // namespace

Display* OpenProbeDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    XSetErrorHandler(IgnoreXError);
    // Reports the mapping, unmapping and destruction of the root's direct children, the events
    // CollectMapped reads.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Waits until the server has taken the selection; a program spawned before that could map its
    // window unnoticed.
    XSync(display, False);
    return display;
}

// Empty when the pixel cannot be fetched. An empty optional equals no colour, so Shows then
// answers false without a case of its own.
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

// Each sample is a round trip to the server, and the first mismatch ends the search.
bool Shows(Display* display, Window window, const std::vector<Sample>& samples)
{
    return std::all_of(samples.begin(), samples.end(),
                       [&](const Sample& sample) { return PixelAt(display, window, sample) == sample.colour; });
}

bool ShowsFareBox(Display* display, Window window)
{
    return Shows(display, window, {kGreyBackground, kOrangeFace});
}

// Brings the caller's list up to date without blocking. The same list must be passed throughout a
// program's life, since each event is read once and then gone.
void CollectMapped(Display* display, std::vector<Window>& mapped)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && std::find(mapped.begin(), mapped.end(), event.xmap.window) == mapped.end())
            mapped.push_back(event.xmap.window);
        if (event.type == UnmapNotify || event.type == DestroyNotify) {
            const Window gone = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
            mapped.erase(std::remove(mapped.begin(), mapped.end(), gone), mapped.end());
        }
    }
}

void WaitForEvents(Display* display, std::chrono::milliseconds timeout)
{
    // Events Xlib has already read no longer make the socket readable, so poll alone could sleep
    // through them. XPending also flushes requests still queued.
    if (XPending(display) > 0)
        return;
    pollfd events{ConnectionNumber(display), POLLIN, 0};
    poll(&events, 1, static_cast<int>(timeout.count()));
}

// Returns 0 on failure. The array must end with a null pointer, and program[0] must be a path, as
// posix_spawn does not search PATH.
pid_t Spawn(char** program)
{
    // posix_spawn has no attribute for the processors, and the child takes
    // the parent's: the probe moves to the program's processor to spawn it,
    // and back.
    const char* named = std::getenv("KORVESSA_BENCH_PROGRAM_CPU");
    cpu_set_t own;
    CPU_ZERO(&own);
    const bool move = named != nullptr && *named != '\0';
    if (move) {
        char* end = nullptr;
        const long cpu = std::strtol(named, &end, 10);
        cpu_set_t programCpu;
        CPU_ZERO(&programCpu);
        // A malformed or out-of-range number leaves the set empty, which the next test refuses:
        // "3" selects CPU 3, while "3x" and "-1" select none.
        if (*end == '\0' && cpu >= 0 && cpu < CPU_SETSIZE)
            CPU_SET(static_cast<std::size_t>(cpu), &programCpu);
        // The probe's own set is read before it is replaced, or there would be nothing to restore.
        if (CPU_COUNT(&programCpu) == 0 || sched_getaffinity(0, sizeof own, &own) != 0 ||
            sched_setaffinity(0, sizeof programCpu, &programCpu) != 0) {
            std::fprintf(stderr, "probe: cannot run the program on CPU '%s'\n", named);
            return 0;
        }
    }
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, program[0], nullptr, nullptr, program, environ) == 0;
    if (move)
        sched_setaffinity(0, sizeof own, &own);
    return spawned ? pid : 0;
}

// On None the child has already been reaped, here or by EndProgram, so the caller must not end it
// again.
Window WaitForFareBox(Display* display, pid_t pid, const char* name, std::vector<Window>& mapped)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        CollectMapped(display, mapped);
        const auto found =
            std::find_if(mapped.begin(), mapped.end(), [&](Window w) { return ShowsFareBox(display, w); });
        if (found != mapped.end())
            return *found;
        // WNOHANG makes this a look, not a wait: it yields 0 while the program runs.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "probe: %s ended before showing the fare box window\n", name);
            return None;
        }
        if (Clock::now() - start > kGiveUpAfter) {
            std::fprintf(stderr, "probe: %s showed no fare box window\n", name);
            EndProgram(display, pid, None, mapped);
            return None;
        }
        // Until a window is mapped there is nothing to look at, so wait on the
        // connection instead of polling the server the program is talking to.
        if (mapped.empty())
            WaitForEvents(display, std::chrono::milliseconds(10));
        else
            std::this_thread::sleep_for(kPollInterval);
    }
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
    // Opened after the image is in hand, so a failed fetch leaves an existing file untouched.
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

// Raw pixel values, row by row, for comparing looks at the same window: (column, row) sits at row
// * width + column. Empty if the fetch fails.
std::vector<unsigned long> AreaPixels(Display* display, Window window, int x, int y, unsigned width,
                                      unsigned height)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < static_cast<int>(height); ++row)
        for (int column = 0; column < static_cast<int>(width); ++column)
            pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

// Reaping the process is not enough: the server drops its windows a little later, when it notices
// the closed connection. Waiting for that keeps the old window off the display when the next
// program starts.
void EndProgram(Display* display, pid_t pid, Window window, std::vector<Window>& mapped)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (window == None)
        return;
    const Clock::time_point deadline = Clock::now() + kServerLetGoWithin;
    for (;;) {
        CollectMapped(display, mapped);
        if (std::find(mapped.begin(), mapped.end(), window) == mapped.end())
            return;
        // A window that lingers is reported but not treated as a failure.
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "probe: the server still shows the ended program's window\n");
            return;
        }
        WaitForEvents(display, std::chrono::milliseconds(10));
    }
}

}  // namespace korvessa::bench
