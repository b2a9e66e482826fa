#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include "QuorPlatform/MouseMonitor/QuorPressWatch.h"
#include "QuorPlatform/Process/QuorProcessFacts.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <X11/Xlib.h>

using quor::platform::PressWatch;
using quor::platform::ProcessFacts;
using quor::platform::X11Connection;
namespace KeyTarget = quor::platform::KeyTarget;

namespace PasteFacts {

PasteReader readerOf(unsigned long window)
{
    PasteReader reader;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return reader;
    }
    reader.client = connection->resourceBase(window);
    if (const std::optional<qint64> pid = connection->clientProcess(window)) {
        reader.process = ProcessFacts::read(*pid);
    }
    return reader;
}

PasteTarget targetOf(const KeyTarget::Windows& windows, bool intoThisApplication)
{
    PasteTarget target;
    target.isThisApplication = intoThisApplication;
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return target;
    }
    for (const unsigned long window : {windows.focus, windows.focusedTopLevel}) {
        if (window == 0) {
            continue;
        }
        const unsigned long client = connection->resourceBase(window);
        if (!target.clients.contains(client)) {
            target.clients.append(client);
        }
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
    return targetOf(KeyTarget::currentWindows(), false);
}

Owner clipboardOwner(const QList<PasteTarget>& targets)
{
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return Owner::unknown;
    }
    return ownerOf(XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD")), targets);
}

Owner ownerOf(unsigned long window, const QList<PasteTarget>& targets)
{
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return Owner::unknown;
    }
    if (window == None) {
        return Owner::another;
    }
    const PasteReader owner = readerOf(window);
    for (const PasteTarget& target : targets) {
        const PasteReadJudge::Role role = PasteReadJudge::roleOf(owner, target);
        if (role == PasteReadJudge::Role::target || role == PasteReadJudge::Role::helper) {
            return Owner::target;
        }
    }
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

namespace {
PressWatch& threadPressWatch()
{
    thread_local PressWatch watch;
    return watch;
}
} // namespace

void watchPresses()
{
    threadPressWatch().start();
}

bool pressedSinceWatched()
{
    return threadPressWatch().pressedSinceStart();
}

std::optional<unsigned long> serverTime()
{
    X11Connection* connection = X11Connection::forCurrentThread();
    return connection != nullptr ? connection->serverTime() : std::nullopt;
}

} // namespace PasteFacts
