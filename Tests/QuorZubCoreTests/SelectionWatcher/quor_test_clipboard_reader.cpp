// Another client that reads one target of the clipboard as a simple program does, for the clipboard
// snapshot tests: one request, a long answer taken chunk by chunk to its empty end. Each item is
// checked against the big test content as it comes, so nothing is held beyond one chunk. Prints one
// JSON line, {"format": F, "items": N, "intact": true|false}, or {"error": "..."} when the owner
// refused or did not finish within <timeout-ms>.
//   quor_test_clipboard_reader <target> <timeout-ms>
#include "ClipboardTestContent.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
using Clock = std::chrono::steady_clock;

// Waits for an event that `match` accepts until `end`; false when it did not come.
bool waitFor(Display* display, XEvent& event, Clock::time_point end, const std::function<bool(const XEvent&)>& match)
{
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event)) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
}

int fail(const char* why)
{
    std::printf("{\"error\":\"%s\"}\n", why);
    return 1;
}

struct Tally {
    int format = 0;
    qsizetype items = 0;
    bool intact = true;

    // Takes one piece as Xlib hands it over.
    void add(int pieceFormat, const unsigned char* data, unsigned long count)
    {
        if (format == 0) {
            format = pieceFormat;
        }
        intact = intact && pieceFormat == format;
        for (unsigned long index = 0; index < count && intact; ++index) {
            quint32 value = 0;
            if (format == 8) {
                value = data[index];
            } else if (format == 16) {
                value = static_cast<unsigned short>(reinterpret_cast<const short*>(data)[index]);
            } else {
                value = static_cast<quint32>(reinterpret_cast<const unsigned long*>(data)[index]);
            }
            intact = value == quorBigItem(items + static_cast<qsizetype>(index), format);
        }
        items += static_cast<qsizetype>(count);
    }
};

// The whole property, deleted once read; false when it is missing.
bool takeProperty(Display* display, Window window, Atom property, Atom& type, int& format,
                  const std::function<void(const unsigned char*, unsigned long)>& use)
{
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                                          &format, &count, &left, &data);
    if (status != Success || type == None) {
        if (data != nullptr) {
            XFree(data);
        }
        return false;
    }
    use(data, count);
    if (data != nullptr) {
        XFree(data);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target> <timeout-ms>\n", argv[0]);
        return 2;
    }
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::atol(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return fail("no display");
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom target = XInternAtom(display, argv[1], False);
    const Atom property = XInternAtom(display, "QUOR_TEST_READ", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!waitFor(display, event, end, [window](const XEvent& candidate) {
            return candidate.type == SelectionNotify && candidate.xselection.requestor == window;
        })) {
        return fail("no answer");
    }
    if (event.xselection.property == None) {
        return fail("refused");
    }
    Tally tally;
    Atom type = None;
    int format = 0;
    bool incremental = false;
    const bool taken = takeProperty(display, window, property, type, format, [&](const unsigned char* data, unsigned long count) {
        incremental = type == incr;
        if (!incremental) {
            tally.add(format, data, count);
        }
    });
    if (!taken) {
        return fail("no property");
    }
    // Deleting the size above asked for the first chunk; each deletion asks for the next.
    for (bool ended = !incremental; !ended;) {
        if (!waitFor(display, event, end, [window, property](const XEvent& candidate) {
                return candidate.type == PropertyNotify && candidate.xproperty.window == window
                       && candidate.xproperty.atom == property && candidate.xproperty.state == PropertyNewValue;
            })) {
            return fail("transfer unfinished");
        }
        takeProperty(display, window, property, type, format, [&](const unsigned char* data, unsigned long count) {
            ended = count == 0;
            tally.add(format, data, count);
        });
    }
    std::printf("{\"format\":%d,\"items\":%lld,\"intact\":%s}\n", tally.format, static_cast<long long>(tally.items),
                tally.intact ? "true" : "false");
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
