// Another client that holds the whole X server again and again, as a window manager moving a window
// in outline, a screenshot or accessibility tool, or a loaded server does: grabs it for <hold-ms>
// every <period-ms> until it is ended (or the process that started it ends). Says "ready" on its
// standard output once its first grab is held.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/prctl.h>

#include <X11/Xlib.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <hold-ms> <period-ms>\n", argv[0]);
        return 2;
    }
    const std::chrono::milliseconds hold(std::atoi(argv[1]));
    const std::chrono::milliseconds period(std::atoi(argv[2]));
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    for (bool first = true;; first = false) {
        XGrabServer(display);
        XSync(display, False);
        if (first) {
            std::puts("ready");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(hold);
        XUngrabServer(display);
        XSync(display, False);
        std::this_thread::sleep_for(period - hold);
    }
}
