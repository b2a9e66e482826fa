#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorHeldSelectionRequests.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>

#include <optional>

#include <xcb/xcb.h>

namespace quor::platform {

class X11Connection;

// Hears the requests for our clipboard content on the toolkit's own connection, before the toolkit
// serves them: which client asks now, and each request for data of our content; one for an image
// encoding not made yet is held back until it is. Hears there too, in the server's order, the
// notices of each new owner of the clipboard the toolkit asks for. Lives on the GUI thread.
class Clipboard::RequestLog : public QAbstractNativeEventFilter {
public:
    RequestLog(X11Connection& connection, Clipboard& owner);
    ~RequestLog() override;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The CLIPBOARD request being handled; all 0 outside one.
    Request request() const { return m_request; }
    HeldSelectionRequests& held() { return m_held; }

    quint64 ownerChanges() const { return m_ownerChanges; }
    // Our latest claim as the X server told of it: the toolkit's window, and the time it was stamped
    // with.
    struct OwnClaim {
        unsigned long window = 0;
        unsigned long time = 0;
    };
    std::optional<OwnClaim> ownClaim() const { return m_ownClaim; }
    // Fires once the toolkit has handled a loss of our latest claim (a real one, or one we told it of).
    quor::detail::SignalRelay ownClaimCleared;
    std::optional<QList<unsigned long>> ownersSince(quint64 after) const;
    // The content our claim serves, where it is one kept by this class.
    const ClipboardContent* contentServed() const;

private:
    // XFixes' notice of a new selection owner as it comes on the wire.
    struct SelectionOwnerNotice {
        quint8 responseType;
        quint8 subtype;
        quint16 sequence;
        quint32 window;
        quint32 owner;
        quint32 selection;
        quint32 timestamp;
        quint32 selectionTimestamp;
    };

    // Whether the toolkit may serve `request` now; false when it is held back.
    bool serveNow(const xcb_selection_request_event_t& request, const void* message);
    // What our content on offer makes for `request`, for a reader that gets it.
    QList<HeldSelectionRequests::Making> encodingsAsked(const xcb_selection_request_event_t& request) const;
    void noteOwner(const SelectionOwnerNotice& notice);

    X11Connection& m_connection;
    Clipboard& m_owner;
    unsigned long m_clipboardAtom;
    unsigned long m_targetsAtom;
    unsigned long m_timestampAtom;
    unsigned long m_multipleAtom;
    HeldSelectionRequests m_held;
    Request m_request;
    // What the request being served takes, kept while the toolkit serves it.
    QList<HeldSelectionRequests::Making> m_serving;
    quint64 m_requests = 0;
    int m_fixesEventBase = -1;
    quint64 m_ownerChanges = 0;
    QList<unsigned long> m_owners;
    std::optional<OwnClaim> m_ownClaim;
};

} // namespace quor::platform
