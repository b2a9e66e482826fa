/*
 * Drives the end-to-end selection tests from outside the program under test. X11TestDriver plays
 * XTest pointer and key events on its own display connection and syncs after each, so the server
 * has played them before a method returns. TestEditor starts the helper editor, queues each JSON
 * object line it prints, and lets a test send a command and wait for the matching reply or event.
 * The free functions read the clipboard through an xclip child while this event loop keeps
 * running. waitUntilReady must take the ready line first; until then boundary, blankArea, pid and
 * window give zeros.
 */
#include "X11TestDriver.h"

#include "Support/QuorTestProcesses.h"

#include "QuorPlatform/Workspace/QuorX11Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Connects to the display that the DISPLAY environment names; null when that fails, which isReady
// reports.
X11TestDriver::X11TestDriver()
    : m_display(XOpenDisplay(nullptr))
{
}

X11TestDriver::~X11TestDriver()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

bool X11TestDriver::grabKeyboard()
{
    return XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime)
           == GrabSuccess;
}

void X11TestDriver::ungrabKeyboard()
{
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
}

bool X11TestDriver::pointerGrabbedElsewhere() const
{
    return quorPointerGrabbedElsewhere(m_display);
}

void X11TestDriver::flush()
{
    XSync(m_display, False);
}

void X11TestDriver::moveTo(QPoint point)
{
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    flush();
}

void X11TestDriver::press(int button)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    flush();
}

void X11TestDriver::release(int button)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    flush();
}

void X11TestDriver::perform(const PointerGesture& gesture)
{
    quorPerform(m_display, gesture);
}

void X11TestDriver::drag(QPoint from, QPoint to)
{
    perform(PointerGesture().drag(from, to));
}

void X11TestDriver::click(QPoint point)
{
    perform(PointerGesture().click(point));
}

void X11TestDriver::key(const QByteArray& combination)
{
    // Every name is resolved first, so all keys go down in the given order and come up in reverse.
    // For "ctrl+c" that is Control_L down, c down, then c up, Control_L up.
    QList<KeyCode> codes;
    for (const QByteArray& name : combination.split('+')) {
        QByteArray keysym = name;
        if (name == "ctrl") {
            keysym = "Control_L";
        } else if (name == "alt") {
            keysym = "Alt_L";
        } else if (name == "shift") {
            keysym = "Shift_L";
        }
        codes.append(XKeysymToKeycode(m_display, XStringToKeysym(keysym.constData())));
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    }
    // Held for a moment, timed by the server.
    unsigned long delay = 30;
    // Only the first release carries the delay, in milliseconds after the presses; the rest follow
    // it at once.
    for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
        XTestFakeKeyEvent(m_display, *it, False, delay);
        delay = CurrentTime;
    }
    flush();
}

void X11TestDriver::keyDown(const QByteArray& keysym)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysym.constData())), True, CurrentTime);
    flush();
}

void X11TestDriver::keyUp(const QByteArray& keysym)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysym.constData())), False, CurrentTime);
    flush();
}

TestEditor::TestEditor(QStringList arguments) : TestEditor(std::move(arguments), QStringLiteral(QUOR_TEST_EDITOR_PATH))
{
}

TestEditor::TestEditor(QStringList arguments, const QString& program)
{
    // Output is taken as it arrives, so lines queue up even while no command is waiting. The
    // editor's error output passes through to this process's.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TestEditor::readLines);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quorEndWithThisProcess(m_process);
    m_process.start(program, arguments);
}

TestEditor::~TestEditor()
{
    // Asks the editor to quit first, and kills it only if it has not ended within 3 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool TestEditor::activate()
{
    command("activate");
    const bool frontmost = quorWaitFor([this] {
        const auto application = quor::platform::X11Workspace::frontmostApplication();
        return application && application->processIdentifier == pid();
    });
    // Sent whether or not activation succeeded, so keys from before this point never count.
    command("clear-keys");
    return frontmost;
}

void TestEditor::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype newline = 0;
    // A partial last line stays in m_buffer until its newline comes. Lines that are not JSON
    // objects are dropped.
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
        const QJsonDocument document = QJsonDocument::fromJson(m_buffer.left(newline));
        m_buffer.remove(0, newline + 1);
        if (document.isObject()) {
            m_lines.append(document.object());
        }
    }
}

namespace {
// Takes out the first queued line that matches and leaves the others for later waits, so replies
// and events may arrive in any order. Between scans it runs the event loop for up to 5 ms so
// readLines can add lines. It gives up only after a full scan that comes after the timeout.
template <typename Predicate>
std::optional<QJsonObject> takeFirst(QList<QJsonObject>& lines, Predicate matches, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (matches(lines.at(index))) {
                return lines.takeAt(index);
            }
        }
        if (timer.elapsed() > timeout.count()) {
            return std::nullopt;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
} // namespace

bool TestEditor::waitUntilReady(std::chrono::milliseconds timeout)
{
    const auto ready = takeFirst(
        m_lines, [](const QJsonObject& line) { return line.value(QStringLiteral("event")) == QStringLiteral("ready"); },
        timeout);
    if (ready) {
        // Kept for its geometry and ids, which boundary, blankArea, pid and window read.
        m_ready = *ready;
    }
    return ready.has_value();
}

QJsonObject TestEditor::command(const QByteArray& line, std::chrono::milliseconds timeout)
{
    m_process.write(line + '\n');
    // Replies are matched by the command's first word: "set-text abc" waits for a reply named
    // "set-text". A timeout gives an empty object.
    const QString name = QString::fromLatin1(line.split(' ').value(0));
    const auto reply = takeFirst(
        m_lines, [&name](const QJsonObject& object) { return object.value(QStringLiteral("reply")) == name; }, timeout);
    if (reply && name == QStringLiteral("set-text")) {
        // New text moves the character boundaries, so the set-text reply's list replaces the one
        // from the ready line.
        m_ready.insert(QStringLiteral("boundaries"), reply->value(QStringLiteral("boundaries")));
    }
    return reply.value_or(QJsonObject{});
}

std::optional<QJsonObject> TestEditor::waitForEvent(const QString& kind, std::chrono::milliseconds timeout)
{
    return takeFirst(
        m_lines, [&kind](const QJsonObject& line) { return line.value(QStringLiteral("event")) == kind; }, timeout);
}

QPoint TestEditor::boundary(int index) const
{
    const QJsonArray boundaries = m_ready.value(QStringLiteral("boundaries")).toArray();
    // x comes from the list and y is the shared middle-line value. An index outside the list gives
    // x = 0.
    return QPoint(boundaries.at(index).toInt(), m_ready.value(QStringLiteral("y")).toInt());
}

QPoint TestEditor::blankArea() const
{
    return QPoint(m_ready.value(QStringLiteral("right")).toInt(), m_ready.value(QStringLiteral("y")).toInt());
}

std::optional<QByteArray> readClipboard(const QString& target)
{
    QProcess xclip;
    quorEndWithThisProcess(xclip);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target, QStringLiteral("-o")});
    QByteArray out;
    QObject::connect(&xclip, &QProcess::readyReadStandardOutput, [&] { out += xclip.readAllStandardOutput(); });
    // Waiting through quorWaitFor keeps this event loop running, so this process can answer
    // xclip's request when it owns the clipboard.
    if (!quorWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 2 * quorPatience)) {
        xclip.kill();
        xclip.waitForFinished();
        return std::nullopt;
    }
    // Collects whatever output was still buffered when the process ended.
    out += xclip.readAllStandardOutput();
    // A refused or failed read gives nothing, so callers can tell it apart from empty content.
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) {
        return std::nullopt;
    }
    return out;
}

QStringList offeredTargets()
{
    // TARGETS arrives as one name per line. A failed read gives an empty list.
    return QString::fromLatin1(readClipboard(QStringLiteral("TARGETS")).value_or(QByteArray()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList contentFormats(const QStringList& targets)
{
    static const QStringList protocol{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
                                      QStringLiteral("SAVE_TARGETS"), QStringLiteral("PIXMAP")};
    QStringList content;
    for (const QString& target : targets) {
        // Keeps the first place of each name: TARGETS, UTF8_STRING, TIMESTAMP, UTF8_STRING gives
        // just UTF8_STRING.
        if (!protocol.contains(target) && !content.contains(target)) {
            content.append(target);
        }
    }
    return content;
}

QStringList servedContentFormats()
{
    QStringList served = contentFormats(offeredTargets());
    // Reads each format once more; formats whose read fails or comes back empty are removed.
    served.removeIf([](const QString& format) { return readClipboard(format).value_or(QByteArray()).isEmpty(); });
    return served;
}
