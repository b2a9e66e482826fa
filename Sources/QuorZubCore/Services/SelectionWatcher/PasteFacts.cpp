/*
 * Answers questions about clipboard clients from the calling thread's X connection and /proc: who
 * made a window, whether a recorded client number still maps to the same process, which clients
 * and process hold the keyboard focus, and who owns CLIPBOARD. Each public function fetches
 * X11Connection::forCurrentThread() and gives an empty or unknown answer when the thread has none.
 * Ownership questions turn the owner window into a PasteReader with readerOf and let
 * PasteReadJudge::roleOf decide whether it belongs to a target. The hand-over and save requests go
 * through convertOnce, which makes a throwaway window, asks for a selection conversion into it and
 * waits for SelectionNotify.
 */
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include "QuorPlatform/Process/QuorProcessFacts.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorPlatform/X11/QuorX11EventWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <chrono>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

using quor::platform::ProcessFacts;
using quor::platform::X11Connection;
using quor::platform::X11EventWait;
namespace KeyTarget = quor::platform::KeyTarget;

namespace PasteFacts {

PasteReader readerOf(unsigned long window)
{
    // Starts as client 0 with no process; with no X connection that default is returned as is.
    PasteReader reader;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return reader;
    }
    // The client is named by its resource base, so all windows of one connection give one number;
    // the process is filled in only when the server reports a pid for the window.
    reader.client = connection->resourceBase(window);
    if (const std::optional<qint64> pid = connection->clientProcess(window)) {
        reader.process = ProcessFacts::read(*pid);
    }
    return reader;
}

QSet<unsigned long> stillTheSame(const QList<PasteReader>& readers)
{
    QSet<unsigned long> same;
    X11Connection* connection = X11Connection::forCurrentThread();
    for (const PasteReader& reader : readers) {
        // With no recorded process there is nothing to compare, so the client counts as unchanged.
        if (!reader.process) {
            same.insert(reader.client);
            continue;
        }
        // With no connection, or when the server no longer reports a pid for that client number,
        // the reader is dropped from the result.
        const std::optional<qint64> pid = connection != nullptr ? connection->clientProcess(reader.client) : std::nullopt;
        if (!pid) {
            continue;
        }
        const ProcessFacts now = ProcessFacts::read(*pid);
        // Both pid and executable must match, so a reused pid now running another program fails,
        // as does a client number now held by a different process.
        if (now.pid == reader.process->pid && now.executable == reader.process->executable) {
            same.insert(reader.client);
        }
    }
    return same;
}

PasteTarget targetOf(const KeyTarget::Windows& windows, bool intoThisApplication)
{
    PasteTarget target;
    target.isThisApplication = intoThisApplication;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return target;
    }
    // Focus window first, then its top-level window; zero means there is no such window.
    for (const unsigned long window : {windows.focus, windows.focusedTopLevel}) {
        if (window == 0) {
            continue;
        }
        const unsigned long client = connection->resourceBase(window);
        // Both windows often come from one client, so duplicates are skipped: a focus window and a
        // top-level window that both have base 0x2400000 give one entry.
        if (!target.clients.contains(client)) {
            target.clients.append(client);
        }
        // The process comes from the first window that reports a pid; a later window does not
        // replace it.
        if (!target.process) {
            if (const std::optional<qint64> pid = connection->clientProcess(window)) {
                target.process = ProcessFacts::read(*pid);
            }
        }
    }
    return target;
}

PasteTarget focusedApplication()
{
    // isThisApplication is left false whichever window has the focus.
    return targetOf(KeyTarget::currentWindows(), false);
}

Owner clipboardOwner(const QList<PasteTarget>& targets)
{
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return Owner::unknown;
    }
    // Asks the server for the current CLIPBOARD owner window; a None owner is handled by ownerOf.
    return ownerOf(XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD")), targets);
}

Owner ownerOf(unsigned long window, const QList<PasteTarget>& targets)
{
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return Owner::unknown;
    }
    // A clipboard that nobody owns is reported as another's.
    if (window == None) {
        return Owner::another;
    }
    const PasteReader owner = readerOf(window);
    for (const PasteTarget& target : targets) {
        // The owner counts as a target's when it is that target's client, has its pid or is a
        // helper process of its program; the first match ends the search.
        const PasteReadJudge::Role role = PasteReadJudge::roleOf(owner, target);
        if (role == PasteReadJudge::Role::target || role == PasteReadJudge::Role::helper) {
            return Owner::target;
        }
    }
    // No target matched: when the server reports client processes the owner is someone else;
    // otherwise no process match could be tried, so the answer is unknown.
    return connection->knowsClientProcesses() ? Owner::another : Owner::unknown;
}

std::optional<unsigned long> clipboardOwnerClient()
{
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const Window window = XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD"));
    return window == None ? std::nullopt : std::optional<unsigned long>(connection->resourceBase(window));
}

QHash<unsigned long, QString> clipboardManagerProgramClients()
{
    QHash<unsigned long, QString> managers;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return managers;
    }
    const QHash<unsigned long, qint64> processes = connection->clientProcesses();
    for (auto client = processes.cbegin(); client != processes.cend(); ++client) {
        // Follows the /proc/<pid>/exe link of each client's process; an unreadable link gives an
        // empty path and that client is skipped.
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(client.value())).symLinkTarget();
        const QString name = QFileInfo(program).fileName();
        if (!program.isEmpty() && PasteReadJudge::isClipboardManager(name)) {
            managers.insert(client.key(), name);
        }
    }
    return managers;
}

QSet<unsigned long> clipboardManagerClients()
{
    const QHash<unsigned long, QString> programs = clipboardManagerProgramClients();
    // Keeps only the client numbers and drops the program names.
    return QSet<unsigned long>(programs.keyBegin(), programs.keyEnd());
}

namespace {
// One conversion of `selection` to `target` into `property` of a window made for it, answered within
// `limit` or called off by `token`: the window and the answer's property, or nothing.
template <typename Read>
auto convertOnce(X11Connection& connection, const char* selection, const char* target, const char* property,
                 std::chrono::milliseconds limit, const QuorCancellationToken& token, const Read& read)
    -> decltype(read(Window(), Atom()))
{
    // Conversion answers go to a requestor window, so each call makes a 1x1 InputOnly window
    // off-screen; the scope guard destroys it and flushes on every return path, timeouts and
    // cancellation included.
    Display* display = connection.display();
    const Window window = XCreateWindow(display, connection.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                        CopyFromParent, 0, nullptr);
    const auto destroy = qScopeGuard([display, window] {
        XDestroyWindow(display, window);
        XFlush(display);
    });
    const Atom into = connection.atom(property);
    XDeleteProperty(display, window, into);
    // CurrentTime asks for whatever the owner holds now; the flush sends the request before the
    // wait starts.
    XConvertSelection(display, connection.atom(selection), connection.atom(target), into, window, CurrentTime);
    XFlush(display);
    XEvent event;
    const X11EventWait::Bounds bounds{X11EventWait::Clock::now() + limit, limit, std::chrono::milliseconds(0)};
    const X11EventWait::End end = X11EventWait::until(
        display, event,
        [window](const XEvent& candidate) {
            // Only the SelectionNotify addressed to this call's window ends the wait.
            return candidate.type == SelectionNotify && candidate.xselection.requestor == window;
        },
        bounds, token);
    // A timeout, a cancellation or a refusal (property None) gives the default result: an empty
    // optional, or false for a reader that returns bool.
    if (end != X11EventWait::End::event || event.xselection.property == None) {
        return {};
    }
    return read(window, into);
}
} // namespace

namespace {
std::optional<QSet<unsigned long>> connectedClients(X11Connection& connection)
{
    int count = 0;
    XResClient* clients = nullptr;
    // Non-zero for success.
    if (XResQueryClients(connection.display(), &count, &clients) == 0 || clients == nullptr) {
        // On failure a list may still have been handed back; it is freed before reporting that the
        // server did not tell.
        if (clients != nullptr) {
            XFree(clients);
        }
        return std::nullopt;
    }
    QSet<unsigned long> bases;
    for (int index = 0; index < count; ++index) {
        // Only the resource base of each connected client is kept.
        bases.insert(clients[index].resource_base);
    }
    XFree(clients);
    return bases;
}
} // namespace

HandOver handOverFacts(unsigned long ownClient)
{
    HandOver facts;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return facts;
    }
    Display* display = connection->display();
    const Window owner = XGetSelectionOwner(display, connection->atom("CLIPBOARD"));
    // Facts are gathered only when this process's client is the current owner; otherwise the
    // defaults, with held false, are returned.
    if (owner == None || connection->resourceBase(owner) != ownClient) {
        return facts;
    }
    const Window manager = XGetSelectionOwner(display, connection->atom("CLIPBOARD_MANAGER"));
    if (manager != None) {
        facts.manager = connection->resourceBase(manager);
    }
    // The owner's own answer to TARGETS.
    const std::optional<QList<unsigned long>> offered = convertOnce(
        *connection, "CLIPBOARD", "TARGETS", "QUOR_HAND_OVER_TARGETS", std::chrono::milliseconds(500),
        QuorCancellationToken(),
        [connection](Window window, Atom property) { return connection->property32(window, property); });
    // held tells a missing answer apart from an empty list of formats.
    facts.held = offered.has_value();
    facts.offered = offered.value_or(QList<unsigned long>{});
    for (const unsigned long format : std::as_const(facts.offered)) {
        const QByteArray name = connection->atomName(format);
        if (name.startsWith("image/") || name == "application/x-qt-image" || name == "PIXMAP") {
            facts.pictureFormats.insert(format);
        } else if (name.startsWith("text/") || name == "UTF8_STRING" || name == "STRING" || name == "TEXT"
                   || name == "COMPOUND_TEXT") {
            facts.textFormats.insert(format);
        }
    }
    facts.keepers = clipboardManagerProgramClients();
    facts.clients = connectedClients(*connection);
    const QHash<unsigned long, qint64> processes = connection->clientProcesses();
    for (auto client = processes.cbegin(); client != processes.cend(); ++client) {
        // Clients whose reported pid is this application's pid belong to this process.
        if (client.value() == QCoreApplication::applicationPid()) {
            facts.ownProcess.insert(client.key());
        }
    }
    // This connection's own, whether or not the server tells processes: a window made for the asking.
    const Window asker = XCreateWindow(display, connection->root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                       CopyFromParent, 0, nullptr);
    // The throwaway window's resource base names this connection's own client, even when the
    // server reports no pids.
    facts.ownProcess.insert(connection->resourceBase(asker));
    // Destroyed at once, since only its resource base was needed.
    XDestroyWindow(display, asker);
    XFlush(display);
    return facts;
}

bool keepsOnlyText(const QString& program)
{
    static const QSet<QString> textOnly{QStringLiteral("parcellite"), QStringLiteral("clipit"),
                                        QStringLiteral("gpaste-daemon")};
    // Matches exact, case-sensitive program names only.
    return textOnly.contains(program);
}

bool askManagerToSave(QuorCancellationToken token, std::chrono::milliseconds limit)
{
    // Returns true only when the manager's SelectionNotify names a property within limit; no
    // connection, no reply, cancellation or a refusal all give false.
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return false;
    }
    // The property names no list of formats: every format is to be saved.
    return convertOnce(*connection, "CLIPBOARD_MANAGER", "SAVE_TARGETS", "QUOR_SAVE_TARGETS", limit, token,
                       [](Window, Atom) { return true; });
}

std::optional<unsigned long> serverTime()
{
    X11Connection* connection = X11Connection::forCurrentThread();
    // Without a connection for this thread there is no time to give.
    return connection != nullptr ? connection->serverTime() : std::nullopt;
}

} // namespace PasteFacts
