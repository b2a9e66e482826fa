#include "QuorPlatform/X11/QuorX11Connection.h"

#include "QuorPlatform/X11/QuorX11ErrorTrap.h"

#include <QCoreApplication>
#include <QList>
#include <QThreadPool>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
// The display's resource-id mask, which Xlib offers no call for.
#include <X11/Xlibint.h>
#undef min
#undef max

#include <cerrno>
#include <chrono>
#include <mutex>

#include <poll.h>
#include <unistd.h>

namespace quor::platform {

namespace {
// The X libraries keep each extension's list of open displays process-wide; a worker's connection
// closes as its thread ends, whenever that is. Opening and closing one at a time keeps two of them
// from editing those lists together (an exit once freed an entry twice inside XCloseDisplay).
std::mutex& openingAndClosing()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& displayName)
{
    Display* display = nullptr;
    {
        const std::lock_guard lock(openingAndClosing());
        display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    }
    if (display == nullptr) {
        return nullptr;
    }
    X11ErrorTrap::adopt(display);
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

QByteArray X11Connection::atomName(unsigned long atom)
{
    const auto found = m_atomNames.constFind(atom);
    if (found != m_atomNames.constEnd()) {
        return found.value();
    }
    QByteArray name;
    if (atom != None) {
        // An atom no client interned is an error, which the trap keeps from ending the process.
        const X11ErrorTrap trap(m_display);
        if (char* asked = XGetAtomName(m_display, atom)) {
            name = asked;
            XFree(asked);
        }
    }
    m_atomNames.insert(atom, name);
    return name;
}

namespace {
// A worker thread's connection closes as the thread ends. The global pool's threads would end only
// among the static objects' destruction at exit, after the X libraries' own state is gone: they are
// ended while the application still stands, within a bound (a read under way is called off by then).
void endPooledWorkersWithTheApplication()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(1000); }); });
}
} // namespace

X11Connection* X11Connection::forCurrentThread()
{
    // Opened again after a failure only when asked again, so a display that appears later is found.
    thread_local std::unique_ptr<X11Connection> connection;
    if (!connection) {
        endPooledWorkersWithTheApplication();
        connection = open();
    }
    return connection.get();
}

X11Connection::X11Connection(Display* display)
    : m_display(display)
{
}

X11Connection::~X11Connection()
{
    {
        const std::lock_guard lock(openingAndClosing());
        XCloseDisplay(m_display);
    }
    X11ErrorTrap::release(m_display);
}

unsigned long X11Connection::root() const
{
    return DefaultRootWindow(m_display);
}

int X11Connection::fileDescriptor() const
{
    return ConnectionNumber(m_display);
}

unsigned long X11Connection::atom(const char* name)
{
    const QByteArray key(name);
    const auto found = m_atoms.constFind(key);
    if (found != m_atoms.constEnd()) {
        return found.value();
    }
    const Atom value = XInternAtom(m_display, name, False);
    m_atoms.insert(key, value);
    return value;
}

namespace {
// The process the server names for the client that made `id`. An id of 0 would ask about every
// client.
std::optional<qint64> serverProcessOf(Display* display, XID id)
{
    if (id == None) {
        return std::nullopt;
    }
    XResClientIdSpec spec{id, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &spec, &count, &values) != Success) {
        return std::nullopt;
    }
    std::optional<qint64> process;
    for (long index = 0; index < count; ++index) {
        if (XResGetClientIdType(&values[index]) == XRES_CLIENT_ID_PID) {
            const pid_t pid = XResGetClientPid(&values[index]);
            if (pid > 0) {
                process = pid;
            }
        }
    }
    XResClientIdsDestroy(count, values);
    return process;
}

// Reads a whole property of the given format (8 or 32); nothing when absent or of another format.
struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~RawProperty()
    {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

bool readProperty(Display* display, Window window, Atom property, RawProperty& out)
{
    if (window == None || property == None) {
        return false;
    }
    // A vanished window answers BadWindow, which our connections' error handler swallows.
    unsigned long remaining = 0;
    const int status = XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType,
                                          &out.type, &out.format, &out.count, &remaining, &out.data);
    return status == Success && out.type != None && out.data != nullptr;
}
} // namespace

std::optional<QByteArray> X11Connection::property8(unsigned long window, unsigned long property)
{
    RawProperty raw;
    if (!readProperty(m_display, window, property, raw) || raw.format != 8) {
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(raw.data), static_cast<qsizetype>(raw.count));
}

std::optional<QList<unsigned long>> X11Connection::property32(unsigned long window, unsigned long property)
{
    RawProperty raw;
    if (!readProperty(m_display, window, property, raw) || raw.format != 32) {
        return std::nullopt;
    }
    // Format 32 data arrives as an array of C longs, whatever the size of long.
    const auto* values = reinterpret_cast<const unsigned long*>(raw.data);
    return QList<unsigned long>(values, values + raw.count);
}

std::optional<unsigned long> X11Connection::windowProperty(unsigned long window, const char* name)
{
    const auto values = property32(window, atom(name));
    if (!values || values->isEmpty() || values->first() == None) {
        return std::nullopt;
    }
    return values->first();
}

std::optional<qint64> X11Connection::cardinalProperty(unsigned long window, const char* name)
{
    const auto values = property32(window, atom(name));
    if (!values || values->isEmpty()) {
        return std::nullopt;
    }
    return static_cast<qint64>(values->first());
}

std::optional<QString> X11Connection::stringProperty(unsigned long window, const char* name)
{
    const auto bytes = property8(window, atom(name));
    if (!bytes) {
        return std::nullopt;
    }
    QByteArray text = *bytes;
    while (text.endsWith('\0')) {
        text.chop(1);
    }
    return QString::fromUtf8(text);
}

QStringList X11Connection::windowClass(unsigned long window)
{
    const auto bytes = property8(window, XA_WM_CLASS);
    if (!bytes) {
        return {};
    }
    QStringList parts;
    for (const QByteArray& part : bytes->split('\0')) {
        if (!part.isEmpty()) {
            parts.append(QString::fromLocal8Bit(part));
        }
    }
    return parts;
}

unsigned long X11Connection::resourceBase(unsigned long id) const
{
    return id & ~m_display->resource_mask;
}

std::optional<qint64> X11Connection::clientProcess(unsigned long id)
{
    if (!serverNumbersProcessesAsWeDo()) {
        return std::nullopt;
    }
    return serverProcessOf(m_display, id);
}

bool X11Connection::knowsClientProcesses()
{
    return serverNumbersProcessesAsWeDo();
}

QHash<unsigned long, qint64> X11Connection::clientProcesses()
{
    QHash<unsigned long, qint64> processes;
    if (!serverNumbersProcessesAsWeDo()) {
        return processes;
    }
    int count = 0;
    XResClient* clients = nullptr;
    // Unlike the query of client ids, this one answers non-zero for success.
    if (XResQueryClients(m_display, &count, &clients) == 0 || clients == nullptr) {
        if (clients != nullptr) {
            XFree(clients);
        }
        return processes;
    }
    // One request for every client's process.
    QList<XResClientIdSpec> specs;
    specs.reserve(count);
    for (int index = 0; index < count; ++index) {
        specs.append(XResClientIdSpec{clients[index].resource_base, XRES_CLIENT_ID_PID_MASK});
    }
    XFree(clients);
    long answered = 0;
    XResClientIdValue* values = nullptr;
    if (specs.isEmpty()
        || XResQueryClientIds(m_display, static_cast<long>(specs.size()), specs.data(), &answered, &values) != Success) {
        return processes;
    }
    for (long index = 0; index < answered; ++index) {
        if (XResGetClientIdType(&values[index]) == XRES_CLIENT_ID_PID) {
            const pid_t pid = XResGetClientPid(&values[index]);
            if (pid > 0) {
                processes.insert(resourceBase(values[index].spec.client), pid);
            }
        }
    }
    XResClientIdsDestroy(answered, values);
    return processes;
}

std::optional<unsigned long> X11Connection::serverTime()
{
    if (m_clockWindow == 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m_clockWindow = XCreateWindow(m_display, root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWEventMask, &attributes);
    }
    const Atom property = atom("QUOR_SERVER_TIME");
    // An empty append changes nothing but is stamped with the server's time.
    XChangeProperty(m_display, m_clockWindow, property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(m_display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        XEvent event;
        while (XCheckTypedWindowEvent(m_display, m_clockWindow, PropertyNotify, &event) != 0) {
            if (event.xproperty.atom == property) {
                return event.xproperty.time;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return std::nullopt;
        }
        pollfd descriptor{fileDescriptor(), POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            return std::nullopt;
        }
        // Reads what has arrived into the queue without waiting.
        XEventsQueued(m_display, QueuedAfterReading);
    }
}

bool X11Connection::serverNumbersProcessesAsWeDo()
{
    if (!m_serverNumbersProcessesAsWeDo) {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        // Asked first: a request to a missing extension would print a complaint of Xlib's.
        const bool clientIds = XResQueryExtension(m_display, &eventBase, &errorBase) != 0
                               && XResQueryVersion(m_display, &major, &minor) != 0
                               && (major > 1 || (major == 1 && minor >= 2));
        m_serverNumbersProcessesAsWeDo =
            clientIds && serverProcessOf(m_display, m_display->resource_base) == ::getpid();
    }
    return *m_serverNumbersProcessesAsWeDo;
}

} // namespace quor::platform
