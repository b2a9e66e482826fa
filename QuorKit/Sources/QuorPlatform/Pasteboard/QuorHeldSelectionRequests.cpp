/*
 * Keeps SelectionRequest events that the toolkit must not serve yet, as their 32 raw bytes, each
 * with its claim serial and the futures it waits for. hold() stores one, and watch() points its
 * watcher at the first unfinished future, moving on after each finish until none is left.
 * release() then does one of two things: it sends the request back to the toolkit's own window,
 * keeping the futures in m_handedBack until takeBack() sees the request again, or, when the claim
 * test fails, it refuses the requestor. Both go out on the toolkit's XCB connection, found through
 * its native interface.
 */
#include "QuorPlatform/Pasteboard/QuorHeldSelectionRequests.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace quor::platform {
namespace {
xcb_connection_t* toolkitConnection()
{
    // Null without a GUI application or off X11; handBack and refuse then send nothing.
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_selection_request_event_t requestOf(const std::array<char, 32>& bytes)
{
    xcb_selection_request_event_t request{};
    // The event is zero-initialised first, and at most the 32 kept bytes are copied over it.
    std::memcpy(&request, bytes.data(), std::min(sizeof request, bytes.size()));
    return request;
}

// The same request, however it came (from the server, or sent again by us).
bool sameRequest(const xcb_selection_request_event_t& one, const xcb_selection_request_event_t& other)
{
    // The response type and sequence are left out: a request sent back carries the send flag and a
    // new sequence, yet is the same request.
    return one.time == other.time && one.owner == other.owner && one.requestor == other.requestor
           && one.selection == other.selection && one.target == other.target && one.property == other.property;
}

// How many handed-back requests keep their makings at once; a ninth pushes out the oldest.
constexpr qsizetype handedBackKept = 8;
} // namespace

struct HeldSelectionRequests::Held {
    // The event as it was received, type byte included.
    std::array<char, 32> request{};
    quint64 claim = 0;
    QList<Making> making;
    // Watches one future at a time: the next unfinished one in making.
    QFutureWatcher<PictureEncodings::Made> watcher;
};

HeldSelectionRequests::HeldSelectionRequests(ClaimTest stillOurs, QObject* parent)
    : QObject(parent), m_stillOurs(std::move(stillOurs))
{
}

HeldSelectionRequests::~HeldSelectionRequests()
{
    refuseAll();
}

void HeldSelectionRequests::hold(const void* request, quint64 claim, const QList<Making>& making)
{
    auto held = std::make_shared<Held>();
    // An X event on the wire is 32 bytes, so exactly that many are copied.
    std::memcpy(held->request.data(), request, held->request.size());
    held->claim = claim;
    held->making = making;
    m_held.append(held);
    // Looked at again after the watcher's signal, which must not see its watcher go.
    connect(&held->watcher, &QFutureWatcherBase::finished, this, [this, entry = std::weak_ptr<Held>(held)] {
        QMetaObject::invokeMethod(
            this,
            [this, entry] {
                if (const std::shared_ptr<Held> held = entry.lock()) {
                    watch(*held);
                }
            },
            Qt::QueuedConnection);
    });
    // If every making has finished since the caller checked, the request is released right here,
    // within hold().
    watch(*held);
}

void HeldSelectionRequests::watch(Held& held)
{
    const auto next = std::find_if(held.making.cbegin(), held.making.cend(),
                                   [](const Making& making) { return !making.isFinished(); });
    if (next != held.making.cend()) {
        // Setting a new future replaces the one watched before; its finished signal leads back
        // here.
        held.watcher.setFuture(*next);
        return;
    }
    release(held);
}

void HeldSelectionRequests::release(Held& held)
{
    // Copied out first, because removing the entry from m_held can destroy held, and its watcher
    // with it.
    const std::array<char, 32> request = held.request;
    const QList<Making> made = held.making;
    // Without a claim test, every request is refused.
    const bool ours = m_stillOurs && m_stillOurs(held.claim);
    m_held.removeIf([&held](const std::shared_ptr<Held>& entry) { return entry.get() == &held; });
    if (ours) {
        // The makings stay referenced, so their encodings are still there when the toolkit serves
        // the request handed back.
        m_handedBack.append({request, made});
        if (m_handedBack.size() > handedBackKept) {
            m_handedBack.removeFirst();
        }
        handBack(request);
    } else {
        refuse(request);
    }
}

void HeldSelectionRequests::takeBack(const void* request)
{
    std::array<char, 32> bytes{};
    // The bytes as the filter saw them, send flag included; sameRequest ignores that byte.
    std::memcpy(bytes.data(), request, bytes.size());
    const xcb_selection_request_event_t asked = requestOf(bytes);
    m_handedBack.removeIf([&asked](const auto& entry) { return sameRequest(requestOf(entry.first), asked); });
}

void HeldSelectionRequests::refuseAll()
{
    m_handedBack.clear();
    // m_held is emptied and each watcher disconnected before refusing, so no finished signal can
    // start a watch on an entry being dropped.
    const QList<std::shared_ptr<Held>> held = std::exchange(m_held, {});
    for (const std::shared_ptr<Held>& entry : held) {
        entry->watcher.disconnect(this);
        refuse(entry->request);
    }
}

void HeldSelectionRequests::handBack(const std::array<char, 32>& request)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr) {
        return;
    }
    // Sent with no event mask, an event goes to the client that made the window: the toolkit, whose
    // clipboard owner it is, and which serves it as it serves the server's own.
    std::array<char, 32> event = request;
    // The type byte is reset to a plain SelectionRequest, dropping any send flag it came with.
    event[0] = XCB_SELECTION_REQUEST;
    xcb_send_event(connection, 0, requestOf(request).owner, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(connection);
}

void HeldSelectionRequests::refuse(const std::array<char, 32>& request)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr) {
        return;
    }
    const xcb_selection_request_event_t asked = requestOf(request);
    std::array<char, 32> event{};
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = asked.time;
    notify.requestor = asked.requestor;
    notify.selection = asked.selection;
    notify.target = asked.target;
    // A property of None tells the requestor the conversion failed.
    notify.property = XCB_NONE;
    std::memcpy(event.data(), &notify, sizeof notify);
    // Sent to the requestor's window with no mask, so it reaches the client that created that
    // window.
    xcb_send_event(connection, 0, asked.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(connection);
}

} // namespace quor::platform
