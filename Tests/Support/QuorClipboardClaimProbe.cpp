/*
 * Acts as a clipboard owner on X11 for tests: a worker started in the constructor opens its own X
 * connection, claims CLIPBOARD with a 1×1 window and serves a fixed text to whoever asks. It
 * records the targets requested by clients whose process belongs to the given process group. It
 * sets m_read once they have requested the required targets or, with none given, any one text
 * format. Until then it claims again after each 300 ms without a claim or a reader request. It
 * stops for good once another owner takes the selection, and m_failed reports that no connection
 * could be opened.
 */
#include "Support/QuorClipboardClaimProbe.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <utility>

#include <poll.h>
#include <unistd.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
using Clock = std::chrono::steady_clock;

// Text targets served, advertised in this order after TARGETS and TIMESTAMP.
const QList<QByteArray> textFormats{"UTF8_STRING", "text/plain;charset=utf-8", "STRING"};
// Long enough for a manager that listens to answer a claim, short enough not to keep a test waiting
// for one that started listening only after it.
constexpr auto claimAgainAfter = std::chrono::milliseconds(300);

QByteArray atomName(Display* display, Atom atom)
{
    // XGetAtomName returns a copy allocated by Xlib, so it is copied into a QByteArray and freed;
    // an unknown atom gives an empty name.
    char* name = XGetAtomName(display, atom);
    if (name == nullptr) {
        return {};
    }
    QByteArray value(name);
    XFree(name);
    return value;
}
} // namespace

QuorClipboardClaimProbe::QuorClipboardClaimProbe(QByteArray text, qint64 readersGroup, QSet<QByteArray> required)
    : m_text(std::move(text))
    , m_group(readersGroup)
    , m_required(std::move(required))
    , m_thread([this](const std::stop_token& stop) { run(stop); })
{
}

QuorClipboardClaimProbe::~QuorClipboardClaimProbe() = default;

void QuorClipboardClaimProbe::run(const std::stop_token& stop)
{
    const std::unique_ptr<quor::platform::X11Connection> connection = quor::platform::X11Connection::open();
    if (!connection) {
        m_failed = true;
        return;
    }
    Display* display = connection->display();
    const Atom clipboard = connection->atom("CLIPBOARD");
    // A 1×1 window placed off screen and never mapped here, used only as the selection owner.
    const Window window = XCreateSimpleWindow(display, connection->root(), -10, -10, 1, 1, 0, 0, 0);
    // Starts at the clock's epoch, so the first pass of the loop claims at once.
    Clock::time_point lastHeard;
    bool claimed = false;
    while (!stop.stop_requested() && !m_lost) {
        // Once the readers have read everything no more claims are made; before that, 300 ms
        // without a claim or a reader request triggers one.
        if (!m_read && Clock::now() - lastHeard >= claimAgainAfter) {
            if (claimed && XGetSelectionOwner(display, clipboard) != window) {
                // Another client's claim, whose clear has not arrived yet: never taken back.
                m_lost = true;
                break;
            }
            claimed = true;
            // The claim uses the server's time when it can be had, else CurrentTime; the same
            // value answers TIMESTAMP requests.
            m_claimTime = connection->serverTime().value_or(CurrentTime);
            XSetSelectionOwner(display, clipboard, window, m_claimTime);
            XFlush(display);
            lastHeard = Clock::now();
        }
        pollfd descriptor{connection->fileDescriptor(), POLLIN, 0};
        ::poll(&descriptor, 1, 20);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Losing CLIPBOARD ends the outer loop once the pending events are drained, and later
            // requests are refused.
            if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
                m_lost = true;
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // Only requests from the given process group count as reads and reset the timer;
                // every request is still answered.
                if (isReader(*connection, request.requestor)) {
                    m_converted.insert(atomName(display, request.target));
                    lastHeard = Clock::now();
                    if (hasReadAll()) {
                        m_read = true;
                    }
                }
                answer(*connection, &request);
            }
        }
    }
    // The window goes with the connection; a claim still held ends with it.
}

bool QuorClipboardClaimProbe::hasReadAll() const
{
    if (m_required.isEmpty()) {
        // With no required set, any one text format requested by the group is enough.
        return std::any_of(textFormats.cbegin(), textFormats.cend(),
                           [this](const QByteArray& format) { return m_converted.contains(format); });
    }
    // Otherwise every required target name must have been requested.
    return m_converted.contains(m_required);
}

bool QuorClipboardClaimProbe::isReader(quor::platform::X11Connection& connection, unsigned long requestor)
{
    const std::optional<qint64> process = connection.clientProcess(requestor);
    // A requestor whose process cannot be found is no reader.
    return process && ::getpgid(static_cast<pid_t>(*process)) == m_group;
}

void QuorClipboardClaimProbe::answer(quor::platform::X11Connection& connection, const void* event)
{
    const auto& request = *static_cast<const XSelectionRequestEvent*>(event);
    Display* display = connection.display();
    // Old clients name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    const QByteArray target = atomName(display, request.target);
    // Only CLIPBOARD is served, and nothing once the claim is lost.
    bool served = request.selection == connection.atom("CLIPBOARD") && !m_lost;
    if (served && target == "TARGETS") {
        // Xlib takes the items of a format-32 property as long, hence a list of long.
        QList<long> targets;
        for (const char* format : {"TARGETS", "TIMESTAMP"}) {
            targets.append(static_cast<long>(connection.atom(format)));
        }
        for (const QByteArray& format : textFormats) {
            targets.append(static_cast<long>(connection.atom(format.constData())));
        }
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.constData()), static_cast<int>(targets.size()));
    } else if (served && target == "TIMESTAMP") {
        const long time = static_cast<long>(m_claimTime);
        XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
    } else if (served && textFormats.contains(target)) {
        // The text goes out as 8-bit data, typed as the target that was requested.
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_text.constData()), static_cast<int>(m_text.size()));
    } else {
        // Other targets and other selections are refused.
        served = false;
    }
    // A SelectionNotify goes out for every request, with property None when refused, so the
    // requestor gets an answer either way.
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = served ? property : None;
    notify.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &notify);
    XFlush(display);
}
