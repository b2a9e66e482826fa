/*
 * Test harness for running the program and watching its windows. QuorZubInstance runs the binary
 * inside a private temporary tree with HOME and the XDG folders pointed into it. It reads the
 * program's JSON-lines log, its history file and its /proc status. setEnvironmentVariable and
 * writeConfig must come before start, because the environment and config are read when the process
 * launches. X11Windows opens its own Xlib connection and reads window-manager properties from the
 * root window and its client windows: the client list, pids, titles, geometry, the active window
 * and the stacking order. Each query calls XSync first where it does, so it sees the server's
 * current state.
 */
#include "QuorZubHarness.h"

#include "Support/QuorTestProcesses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include <signal.h>

// Creates the folders that environment() points the program at.
QuorZubInstance::QuorZubInstance()
{
    for (const char* folder : {"home", "data", "config", "cache", "state"}) {
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    }
    QDir(m_root.path()).mkdir(QStringLiteral("run"));
    // The runtime folder is made owner-only (mode 0700), as the XDG base directory spec requires
    // of XDG_RUNTIME_DIR.
    QFile::setPermissions(m_root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    quorEndWithThisProcess(m_process);
}

// Stops the program first, so the output and log read below are complete.
QuorZubInstance::~QuorZubInstance()
{
    stop();
    // What the program printed and logged tells a lost click from a fault of the program.
    if (QTest::currentTestFailed()) {
        qInfo("quorzub output:\n%s", output().constData());
        QFile log(logPath());
        if (log.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = log.readAll().split('\n');
            for (const QByteArray& line : lines.mid(std::max<qsizetype>(0, lines.size() - 80))) {
                qInfo("quorzub log: %s", line.constData());
            }
        }
    }
}

QString QuorZubInstance::binaryPath()
{
    // An unset variable gives "/bin/quorzub".
    return qEnvironmentVariable("QUOR_BINARY_DIR") + QStringLiteral("/bin/quorzub");
}

QString QuorZubInstance::dataFolder() const
{
    return m_root.filePath(QStringLiteral("data/Tallowmer/QuorZub"));
}

QString QuorZubInstance::configPath() const
{
    return dataFolder() + QStringLiteral("/config.json");
}

QString QuorZubInstance::historyPath() const
{
    return dataFolder() + QStringLiteral("/history.json");
}

QString QuorZubInstance::logPath() const
{
    return dataFolder() + QStringLiteral("/logs/quorzub.log");
}

void QuorZubInstance::writeConfig(const QByteArray& json)
{
    // QVERIFY returns from this function when the file cannot be opened, so nothing is written
    // then.
    QDir().mkpath(dataFolder());
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
}

void QuorZubInstance::setEnvironmentVariable(const QString& name, const QString& value)
{
    m_extraEnvironment.insert(name, value);
}

// Extra variables are inserted last, so they override the redirected folders and the platform.
// QT_QPA_PLATFORM=xcb keeps the program on X11, where X11Windows can see its windows.
QProcessEnvironment QuorZubInstance::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_root.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(m_extraEnvironment);
    return env;
}

// Polls the log every 5 ms for the " launched (" message. It returns the time to that message,
// which includes the up to 5 s spent in waitForStarted. It returns nothing when the process does
// not start, exits first, or the timeout passes.
std::optional<std::chrono::milliseconds> QuorZubInstance::start(std::chrono::milliseconds timeout)
{
    m_process.setProcessEnvironment(environment());
    QElapsedTimer clock;
    clock.start();
    m_process.start(binaryPath(), {});
    if (!m_process.waitForStarted(5000)) {
        return std::nullopt;
    }
    while (clock.elapsed() < timeout.count()) {
        if (!logMessages(QStringLiteral(" launched (")).isEmpty()) {
            return std::chrono::milliseconds(clock.elapsed());
        }
        if (m_process.state() != QProcess::Running) {
            return std::nullopt;
        }
        QTest::qWait(5);
    }
    return std::nullopt;
}

// Runs a second copy with the same environment and waits for it to exit on its own. It returns the
// exit code, or -1 when the copy does not start, is still running at the timeout (it is then
// killed), or crashes.
int QuorZubInstance::startAgain(std::chrono::milliseconds timeout)
{
    QProcess second;
    quorEndWithThisProcess(second);
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(binaryPath(), {});
    if (!second.waitForStarted(5000)) {
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    while (second.state() == QProcess::Running && clock.elapsed() < timeout.count()) {
        QTest::qWait(10);
    }
    if (second.state() == QProcess::Running) {
        second.kill();
        second.waitForFinished(2000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

void QuorZubInstance::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

// Each log line is parsed as a JSON object and its "message" matched. Unparsable lines give an
// empty message, so an empty `text` matches them too.
QStringList QuorZubInstance::logMessages(const QString& text) const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString message = QJsonDocument::fromJson(line).object().value(QStringLiteral("message")).toString();
        if (message.contains(text)) {
            found.append(message);
        }
    }
    return found;
}

// Empty when the file is missing or does not hold a JSON array.
QJsonArray QuorZubInstance::history() const
{
    QFile file(historyPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Reads a line such as "VmRSS:   12345 kB" and returns 12345. It returns -1 when the status file
// or the line is missing.
qint64 QuorZubInstance::residentKilobytes() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// The display is null when no X server can be reached; the methods that check it then return empty
// results.
X11Windows::X11Windows() : m_display(XOpenDisplay(nullptr)) {}

X11Windows::~X11Windows()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

namespace {
// Reads a window-list property of the root window, up to 4096 entries. Xlib hands back 32-bit
// format data as an array of longs, hence unsigned long. The same reader serves _NET_CLIENT_LIST
// and _NET_ACTIVE_WINDOW.
QList<unsigned long> windowList(Display* display, const char* property)
{
    QList<unsigned long> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            windows.append(ids[i]);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return windows;
}

// Returns 0 when the window has no _NET_WM_PID.
qint64 windowPid(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && count == 1) {
        pid = static_cast<qint64>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Reads the UTF-8 _NET_WM_NAME of up to 1024 32-bit units. It is empty when that property is
// absent.
QString windowTitle(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data)
            == Success
        && data != nullptr) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return title;
}
} // namespace

// Starts a tray host docked at the top right, 24 pixels high. It reports only whether the process
// started.
bool startTrayHost(QProcess& tray)
{
    quorEndWithThisProcess(tray);
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                          QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                                          QStringLiteral("true")});
    return tray.waitForStarted(5000);
}

// Windows that vanish between the list and the attribute query are skipped. Geometry is the
// window's origin translated to root coordinates, with its own size.
QList<X11Windows::Client> X11Windows::clients() const
{
    QList<Client> result;
    if (m_display == nullptr) {
        return result;
    }
    XSync(m_display, False);
    for (const unsigned long window : windowList(m_display, "_NET_CLIENT_LIST")) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) == 0) {
            continue;
        }
        Client client;
        client.window = window;
        client.pid = windowPid(m_display, window);
        client.title = windowTitle(m_display, window);
        client.viewable = attributes.map_state == IsViewable;
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        client.geometry = QRect(x, y, attributes.width, attributes.height);
        result.append(client);
    }
    return result;
}

// Returns the first client matching pid and exact title.
std::optional<X11Windows::Client> X11Windows::find(qint64 pid, const QString& title, bool viewableOnly) const
{
    for (const Client& client : clients()) {
        if (client.pid == pid && client.title == title && (client.viewable || !viewableOnly)) {
            return client;
        }
    }
    return std::nullopt;
}

namespace {
QList<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        for (unsigned int i = 0; i < count; ++i) {
            result.append(children[i]);
        }
        XFree(children);
    }
    return result;
}

// Returns None when the query fails, which ends the ancestor walk in showsAt.
Window parentOf(Display* display, Window window)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return None;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

QRect rootGeometry(Display* display, Window window, const XWindowAttributes& attributes)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}
} // namespace

// Translating a root point to the root itself yields the root's child under that point, which is
// the top-level window or frame on top there. The point shows the window when it lies inside the
// window and that top-level is the window or one of its ancestors, such as its frame.
bool X11Windows::showsAt(unsigned long window, QPoint point) const
{
    if (m_display == nullptr) {
        return false;
    }
    XSync(m_display, False);
    const Window root = DefaultRootWindow(m_display);
    // The top-level window (a frame, or a popup) on top at the point...
    int x = 0;
    int y = 0;
    Window top = None;
    XTranslateCoordinates(m_display, root, root, point.x(), point.y(), &x, &y, &top);
    // ...is the window's own or its frame's, and the point is inside the window itself.
    XWindowAttributes attributes;
    if (top == None || XGetWindowAttributes(m_display, window, &attributes) == 0
        || !rootGeometry(m_display, window, attributes).contains(point)) {
        return false;
    }
    for (Window ancestor = window; ancestor != None && ancestor != root; ancestor = parentOf(m_display, ancestor)) {
        if (ancestor == top) {
            return true;
        }
    }
    return false;
}

// Breadth-first search from the root's children at depth 1. The first viewable window of the pid
// deeper than 2 is returned, which skips top-level windows and their frames.
std::optional<QRect> X11Windows::embeddedWindow(qint64 pid) const
{
    XSync(m_display, False);
    const Window root = DefaultRootWindow(m_display);
    QList<std::pair<Window, int>> pending;
    for (const Window child : childrenOf(m_display, root)) {
        pending.append({child, 1});
    }
    while (!pending.isEmpty()) {
        const auto [window, depth] = pending.takeFirst();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) == 0) {
            continue;
        }
        // Deeper than a window manager's frame: inside another client's window.
        if (depth > 2 && attributes.map_state == IsViewable && windowPid(m_display, window) == pid) {
            return rootGeometry(m_display, window, attributes);
        }
        for (const Window child : childrenOf(m_display, window)) {
            pending.append({child, depth + 1});
        }
    }
    return std::nullopt;
}

std::optional<QRect> X11Windows::popupWindow(qint64 pid) const
{
    const QList<QRect> popups = popupWindows(pid);
    return popups.isEmpty() ? std::nullopt : std::optional<QRect>(popups.first());
}

// Collects override-redirect windows of the pid among the root's children. XQueryTree lists them
// bottom-most first, so popupWindow gives the lowest one.
QList<QRect> X11Windows::popupWindows(qint64 pid) const
{
    XSync(m_display, False);
    QList<QRect> popups;
    for (const Window window : childrenOf(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.override_redirect
            && attributes.map_state == IsViewable && windowPid(m_display, window) == pid) {
            popups.append(rootGeometry(m_display, window, attributes));
        }
    }
    return popups;
}

// Returns 0 when no window is active or there is no display.
unsigned long X11Windows::activeWindow() const
{
    if (m_display == nullptr) {
        return 0;
    }
    XSync(m_display, False);
    const QList<unsigned long> active = windowList(m_display, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

QString X11Windows::describeActiveWindow() const
{
    const unsigned long active = activeWindow();
    for (const Client& client : clients()) {
        if (client.window == active) {
            return QStringLiteral("%1 (pid %2)").arg(client.title).arg(client.pid);
        }
    }
    // Falls back to the window id in hex when the active window is not in the client list.
    return QStringLiteral("window 0x%1").arg(active, 0, 16);
}

// Sends WM_DELETE_WINDOW, the message a window manager sends to close a window, so the program
// handles it as a user's close. XFlush sends it at once.
void X11Windows::requestClose(unsigned long window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}
