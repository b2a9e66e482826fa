/*
 * Reads the text of the X PRIMARY selection only when it is fresh. start opens a private
 * connection, asks XFixes for PRIMARY ownership notices on a hidden window and XInput2 for raw
 * button presses on the root, and drains those events whenever the connection's socket turns
 * readable. handleEvent keeps one flag, m_claimedSinceBaseline, which a claim of PRIMARY sets and
 * a click or a lost owner clears. readFreshText syncs with the server, checks that flag and the
 * owner, then awaits one shared transfer on another thread, records the text in m_lastRead and
 * turns an oversized text into a thrown error. start must succeed before any read yields text.
 */
#include "QuorPlatform/Selection/QuorPrimarySelection.h"

#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <QCoro/QCoroFuture>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

namespace quor::platform {
namespace {
// An owner that does not answer within the idle time is not waited for: the selection is then
// read as absent and the caller may try its copy instead.
SelectionLimits primaryLimits()
{
    return {std::chrono::milliseconds(500), std::chrono::milliseconds(5000), PrimarySelection::maximumTextBytes};
}

bool thisProcessOwnsPrimary()
{
    // The clipboard exists only under a QGuiApplication; a core-only application reports no
    // ownership here instead of touching one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // When this process's own Qt clipboard holds PRIMARY, readFreshText gives nothing rather than
    // reading our own text back.
    return clipboard != nullptr && clipboard->supportsSelection() && clipboard->ownsSelection();
}
} // namespace

PrimarySelection::PrimarySelection(QObject* parent)
    : QObject(parent)
{
}

PrimarySelection::~PrimarySelection()
{
    // The notifier watches the socket of m_connection, which closes after this body, so it goes
    // first.
    delete m_notifier;
    if (m_connection && m_window != None) {
        XDestroyWindow(m_connection->display(), m_window);
    }
}

bool PrimarySelection::start()
{
    // A second start changes nothing and reports success. m_connection is set only at the end, so
    // a failed start leaves the object stopped and able to try again.
    if (m_connection) {
        return true;
    }
    auto connection = X11Connection::open();
    if (!connection) {
        return false;
    }
    Display* display = connection->display();
    int fixesError = 0;
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XFixesQueryExtension(display, &m_xfixesEventBase, &fixesError)
        || !XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        return false;
    }
    // The server answers with the version it supports; anything below 2 has no raw events.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        return false;
    }
    m_xiOpcode = opcode;

    // Receives the XFixes notices. Never mapped.
    m_window = XCreateSimpleWindow(display, connection->root(), -10, -10, 1, 1, 0, 0, 0);
    XFixesSelectSelectionInput(display, m_window, XA_PRIMARY,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    // Raw presses are taken on the root for every master device, so a click anywhere on the screen
    // counts.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, connection->root(), &mask, 1);
    // After this round trip both selections are in force, so every later claim or press produces
    // an event.
    XSync(display, False);

    // The baseline: whatever PRIMARY holds now was selected before we watched.
    m_claimedSinceBaseline = false;
    m_connection = std::move(connection);
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drainEvents(); });
    // Xlib may already have queued events while syncing, and the socket would not signal those
    // again.
    drainEvents();
    return true;
}

QCoro::Task<std::optional<QString>> PrimarySelection::readFreshText()
{
    // m_lastRead is cleared so that lastRead always matches this call's result.
    if (!m_connection || thisProcessOwnsPrimary()) {
        m_lastRead.reset();
        co_return std::nullopt;
    }
    // A transfer still running is joined, not restarted, and keeps the owner recorded when it
    // began.
    if (!m_transfer || m_transfer->isFinished()) {
        const std::optional<unsigned long> owner = freshOwner();
        if (!owner) {
            m_lastRead.reset();
            co_return std::nullopt;
        }
        m_transferOwner = *owner;
        m_transfer = SelectionTransfer::readText(X11Selection::primary, primaryLimits());
    }
    QFuture<SelectionTextRead> transfer = *m_transfer;
    const unsigned long owner = m_transferOwner;
    // The object may be destroyed during the await; only local copies and this guard are used
    // after it.
    const QPointer<PrimarySelection> self(this);
    co_await transfer;
    const SelectionTextRead read = transfer.result();
    if (self) {
        m_lastRead = read.outcome == SelectionTextRead::Outcome::text ? std::optional<PrimaryRead>(PrimaryRead{owner, read.text})
                                                                      : std::nullopt;
    }
    // m_lastRead is already cleared when this throws; the error reaches whoever awaits the task.
    if (read.outcome == SelectionTextRead::Outcome::tooLarge) {
        throw SelectionTooLargeError(SelectionTooLargeError::Source::selection, maximumTextBytes);
    }
    co_return read.outcome == SelectionTextRead::Outcome::text ? std::optional<QString>(read.text) : std::nullopt;
}

std::optional<unsigned long> PrimarySelection::freshOwner()
{
    // A round trip first: every notice the server generated until now is then in our queue, so the
    // freshness reflects the latest press and claim.
    Display* display = m_connection->display();
    XSync(display, False);
    drainEvents();
    // Without a claim since the baseline or since the latest click, the owner is not even asked.
    const Window owner = m_claimedSinceBaseline ? XGetSelectionOwner(display, XA_PRIMARY) : None;
    return owner != None ? std::optional<unsigned long>(owner) : std::nullopt;
}

void PrimarySelection::drainEvents()
{
    if (!m_connection) {
        return;
    }
    Display* display = m_connection->display();
    // The loop takes only what is queued or already readable, so it never blocks.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handleEvent(&event);
    }
}

void PrimarySelection::handleEvent(void* rawEvent)
{
    auto* event = static_cast<XEvent*>(rawEvent);
    Display* display = m_connection->display();
    if (event->type == m_xfixesEventBase + XFixesSelectionNotify) {
        const auto* notice = reinterpret_cast<const XFixesSelectionNotifyEvent*>(event);
        if (notice->selection == XA_PRIMARY) {
            // Each PRIMARY notice decides the flag afresh. A press followed by a claim gives true;
            // a claim followed by a press gives false, as does a closed or destroyed owner.
            m_claimedSinceBaseline = notice->subtype == XFixesSetSelectionOwnerNotify && notice->owner != None;
        }
    } else if (event->type == GenericEvent && event->xcookie.extension == m_xiOpcode) {
        XGenericEventCookie* cookie = &event->xcookie;
        if (XGetEventData(display, cookie)) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // Wheel steps arrive as buttons 4 to 7 and are no clicks.
            if (cookie->evtype == XI_RawButtonPress && raw->detail >= 1 && raw->detail <= 3) {
                // A middle click that pastes clears it too, so the pasted text counts as stale
                // until PRIMARY is claimed again.
                m_claimedSinceBaseline = false;
            }
            // Data fetched by XGetEventData is freed here, whether or not the event was used.
            XFreeEventData(display, cookie);
        }
    }
}

} // namespace quor::platform
