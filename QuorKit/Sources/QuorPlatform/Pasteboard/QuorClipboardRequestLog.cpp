/*
 * Filters every XCB event on the toolkit's connection before the toolkit handles it. XFixes owner
 * notices go into a bounded log of owners and mark our own claim. A SelectionClear of our claim is
 * relayed, queued, to run once the toolkit has handled it. Each SelectionRequest for CLIPBOARD is
 * recorded with a serial. While the toolkit owns the clipboard, a request whose image encodings
 * are still being made is swallowed and passed to m_held, to come back once they are made. A
 * request let through is reported by the owner's signals, queued to run after the toolkit serves
 * it.
 */
#include "QuorPlatform/Pasteboard/QuorClipboardRequestLog.h"

#include "QuorPlatform/Pasteboard/QuorRestoredMimeData.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace quor::platform {
namespace {
// How many owners the log keeps.
constexpr qsizetype ownerLogLength = 64;
} // namespace

// The claim test given to m_held asks the Clipboard at release time whether the serial is still
// its current claim, not given up, and read locally. The filter is installed last, once the atoms
// and the XFixes base are known.
Clipboard::RequestLog::RequestLog(X11Connection& connection, Clipboard& owner)
    : m_connection(connection), m_owner(owner), m_clipboardAtom(connection.atom("CLIPBOARD")),
      m_targetsAtom(connection.atom("TARGETS")), m_timestampAtom(connection.atom("TIMESTAMP")),
      m_multipleAtom(connection.atom("MULTIPLE")),
      m_held([&owner](quint64 claim) { return owner.m_ownClaimSerial == claim && !owner.m_givenUp && readsLocally(); })
{
    int fixesError = 0;
    // Without XFixes the base stays -1, so no owner notice is ever matched and m_ownerChanges
    // stays 0.
    if (XFixesQueryExtension(connection.display(), &m_fixesEventBase, &fixesError) == 0) {
        m_fixesEventBase = -1;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Clipboard::RequestLog::~RequestLog()
{
    // The application may already be gone by the time this is destroyed; then there is no filter
    // list to leave.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool Clipboard::RequestLog::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    // Every path returns false except a request held back, so the toolkit still sees all other
    // events.
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    // Reset for every event: request() reads all 0 outside a CLIPBOARD request, and m_serving
    // lasts only until the next event, after the toolkit has served its request.
    m_request = {};
    m_serving.clear();
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent with SendEvent. Masking it lets requests
    // handed back by HeldSelectionRequests match like the server's own.
    if (m_fixesEventBase >= 0 && (event->response_type & ~0x80) == m_fixesEventBase + XFixesSelectionNotify) {
        noteOwner(*static_cast<const SelectionOwnerNotice*>(message));
        return false;
    }
    if ((event->response_type & ~0x80) == XCB_SELECTION_CLEAR) {
        const auto* cleared = static_cast<const xcb_selection_clear_event_t*>(message);
        // Only a loss of the claim this log saw us take counts: same selection, and the very
        // window XFixes reported as ours.
        if (cleared->selection == m_clipboardAtom && m_ownClaim && cleared->owner == m_ownClaim->window) {
            // Queued: the toolkit handles the event once the filters have seen it.
            QMetaObject::invokeMethod(&ownClaimCleared, &quor::detail::SignalRelay::fire, Qt::QueuedConnection);
        }
        return false;
    }
    if ((event->response_type & ~0x80) != XCB_SELECTION_REQUEST) {
        return false;
    }
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    if (request->selection != m_clipboardAtom) {
        return false;
    }
    // m_requests numbers every CLIPBOARD request from 1, whether or not we own the clipboard.
    m_request = {request->requestor, request->target, ++m_requests};
    const QClipboard* clipboard = qGuiApp != nullptr ? QGuiApplication::clipboard() : nullptr;
    // When the toolkit does not own the clipboard, the request is logged only: nothing is held and
    // nothing is reported.
    if (clipboard == nullptr || !clipboard->ownsClipboard()) {
        return false;
    }
    if (!serveNow(*request, message)) {
        // Returning true swallows the event; the toolkit sees it only once it is handed back.
        m_request = {};
        return true;
    }
    Clipboard* owner = &m_owner;
    // The claim serial and the request are copied now: by the time the queued call runs, both may
    // have changed.
    const quint64 claim = m_owner.m_ownClaimSerial;
    const Request served = m_request;
    // TARGETS and TIMESTAMP ask about the claim, not its content, so they emit only
    // ownClaimRequested.
    const bool content = request->target != m_targetsAtom && request->target != m_timestampAtom;
    QMetaObject::invokeMethod(
        owner,
        [owner, claim, served, content] {
            emit owner->ownClaimRequested(claim, served.requestor, served.target, served.serial);
            if (content) {
                emit owner->ownContentRead(claim, served.requestor, served.target, served.serial);
            }
        },
        Qt::QueuedConnection);
    return false;
}

bool Clipboard::RequestLog::serveNow(const xcb_selection_request_event_t& request, const void* message)
{
    QList<HeldSelectionRequests::Making> making = encodingsAsked(request);
    // encodingsAsked runs first, so its futures already hold the made encodings when takeBack lets
    // go of the copies kept for a request handed back.
    m_held.takeBack(message);
    // Served later, once made: the toolkit would make the reader wait on this thread.
    if (std::any_of(making.cbegin(), making.cend(), [](const auto& one) { return !one.isFinished(); })) {
        m_held.hold(message, m_owner.m_ownClaimSerial, making);
        return false;
    }
    // Kept while the toolkit serves the request, right after this filter: a worker may meanwhile
    // make another encoding, which the cache would keep in its place.
    m_serving = std::move(making);
    return true;
}

std::optional<QList<unsigned long>> Clipboard::RequestLog::ownersSince(quint64 after) const
{
    const quint64 kept = static_cast<quint64>(m_owners.size());
    // With 64 kept and 100 changes, after=40 gives the newest 60 owners; after=30 would need 70
    // and gives nothing, as does any after above 100.
    if (after > m_ownerChanges || m_ownerChanges - after > kept) {
        return std::nullopt;
    }
    return m_owners.mid(static_cast<qsizetype>(kept - (m_ownerChanges - after)));
}

QList<HeldSelectionRequests::Making>
Clipboard::RequestLog::encodingsAsked(const xcb_selection_request_event_t& request) const
{
    const ClipboardContent* content = contentServed();
    if (content == nullptr || request.target == m_targetsAtom || request.target == m_timestampAtom) {
        return {};
    }
    // MULTIPLE's list of targets is not read; the makings of every picture format are taken
    // instead.
    if (request.target == m_multipleAtom) {
        return content->encodingsMaking();
    }
    // The format the toolkit serves for the target: it takes PIXMAP for a PPM.
    const QString format = request.target == XA_PIXMAP ? QStringLiteral("image/ppm")
                                                       : QString::fromLatin1(m_connection.atomName(request.target));
    const HeldSelectionRequests::Making making = content->encodingMaking(format);
    // An invalid making means no encoding is needed, so nothing is held for this target.
    return making.isValid() ? QList<HeldSelectionRequests::Making>{making} : QList<HeldSelectionRequests::Making>{};
}

const ClipboardContent* Clipboard::RequestLog::contentServed() const
{
    // Only the two kinds of mime data below yield a ClipboardContent; for any other, nothing is
    // held.
    const QMimeData* data = m_owner.m_offered.data();
    if (const auto* restored = qobject_cast<const RestoredMimeData*>(data)) {
        return &restored->content();
    }
    if (const auto* served = qobject_cast<const ServedMimeData*>(data)) {
        return served->contentServedInstead();
    }
    return nullptr;
}

void Clipboard::RequestLog::noteOwner(const SelectionOwnerNotice& notice)
{
    // Only a new owner of CLIPBOARD counts; notices that an owner's window was destroyed or its
    // client closed are ignored.
    if (notice.selection != m_clipboardAtom || notice.subtype != XFixesSetSelectionOwnerNotify) {
        return;
    }
    m_owners.append(notice.owner);
    // Only the newest 64 owners are kept, while m_ownerChanges keeps counting; the difference is
    // how ownersSince detects a gap it cannot fill.
    if (m_owners.size() > ownerLogLength) {
        m_owners.removeFirst();
    }
    ++m_ownerChanges;
    const std::optional<unsigned long> ours = Clipboard::ownClient();
    // An owner of 0 is logged but is never ours. For any other owner, its resource base is
    // compared with our client's.
    if (notice.owner != 0 && ours && m_connection.resourceBase(notice.owner) == *ours) {
        m_ownClaim = OwnClaim{notice.owner, notice.selectionTimestamp};
    }
}

} // namespace quor::platform
