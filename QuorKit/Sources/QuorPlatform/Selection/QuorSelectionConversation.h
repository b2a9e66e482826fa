#pragma once

// One conversation with a selection's owner on a private connection: the requests, the replies
// (incremental ones too), the bounds of time and bytes, and the draining of a transfer the read left
// unfinished. Shared by the readers of text and of whole content in QuorSelectionTransfer.cpp only.

#include "QuorPlatform/Process/QuorProcessActivity.h"
#include "QuorPlatform/Selection/QuorSelectionDrains.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorPlatform/X11/QuorX11EventWait.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quor::platform::selection_detail {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Shortfall = SelectionContentRead::Shortfall;

inline constexpr const char* transferProperty = "QUOR_SELECTION_TRANSFER";
// The list of targets is a few hundred bytes; anything near this is not a list.
inline constexpr qsizetype maximumTargetListBytes = 1024 * 1024;
// How often a silent, watched owner is looked at.
inline constexpr milliseconds ownerLookInterval{100};
// A property is read in slices of this many 32-bit units (1 MiB).
inline constexpr long propertySliceUnits = 256 * 1024;

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// Targets that steer the conversation rather than carry content.
inline bool isProtocolTarget(const QByteArray& name)
{
    static const QSet<QByteArray> protocol{
        "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
    };
    return protocol.contains(name);
}

// Content that can be kept: not the protocol's own targets, nor resource ids (a pixmap is a number
// that means nothing once its owner is gone).
inline bool isContentTarget(const QByteArray& name)
{
    static const QSet<QByteArray> resources{"PIXMAP", "BITMAP", "DRAWABLE", "COLORMAP"};
    return !isProtocolTarget(name) && !resources.contains(name);
}

// What one item of a property takes in memory once Xlib hands it over: format 16 items come as C
// shorts and format 32 items as C longs, whatever their size on the wire; 0 for no valid format.
inline qsizetype heldItemSize(int format)
{
    switch (format) {
    case 8: return 1;
    case 16: return static_cast<qsizetype>(sizeof(short));
    case 32: return static_cast<qsizetype>(sizeof(long));
    default: return 0;
    }
}

struct Reply {
    enum class Outcome { data, refused, stopped };
    Outcome outcome = Outcome::refused;
    // Why a read stopped.
    Shortfall shortfall = Shortfall::none;
    Atom type = None;
    int format = 0;
    // The data as Xlib hands it over (see heldItemSize): the bytes of format 8 as they came. What
    // a read holds in memory is this array's size.
    QByteArray bytes;
    qsizetype items = 0;

    static Reply stopped(Shortfall why) { return Reply{Outcome::stopped, why}; }

    // Format 32 items as numbers (atoms, sizes); empty for another format.
    QList<unsigned long> values() const
    {
        if (format != 32 || items == 0) {
            return {};
        }
        QList<unsigned long> numbers(items);
        std::memcpy(numbers.data(), bytes.constData(), static_cast<std::size_t>(items) * sizeof(unsigned long));
        return numbers;
    }
};

// One requestor window on a private connection, asking one selection's owner for targets in turn
// until the read's time is up.
class Conversation {
public:
    // `end` is the whole read's end, counted from the call that asked for it: a worker that starts
    // late does not get longer.
    Conversation(X11Selection selection, SelectionLimits limits, Clock::time_point end, QuorCancellationToken token)
        : m_connection(X11Connection::open()), m_limits(limits), m_token(std::move(token)), m_end(end)
    {
        if (!m_connection) {
            return;
        }
        Display* display = m_connection->display();
        m_selection = selection == X11Selection::primary ? XA_PRIMARY : m_connection->atom("CLIPBOARD");
        m_property = m_connection->atom(transferProperty);
        m_window = XCreateSimpleWindow(display, m_connection->root(), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display, m_window, PropertyChangeMask);
        m_owner = XGetSelectionOwner(display, m_selection);
        if (m_owner != None && m_limits.unwatchedIdle) {
            m_ownerProcess = m_connection->clientProcess(m_owner);
            // A process /proc does not show (another user's, where it hides them) cannot be looked at.
            if (m_ownerProcess && !ProcessActivity::read(*m_ownerProcess)) {
                m_ownerProcess.reset();
            }
        }
    }

    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    ~Conversation()
    {
        if (m_connection && m_window != None) {
            XDestroyWindow(m_connection->display(), m_window);
        }
    }

    bool isOpen() const { return m_connection != nullptr; }
    X11Connection& connection() const { return *m_connection; }

    bool hasOwner() const { return m_owner != None; }
    // Whether the selection still has the owner it had when the conversation began.
    bool ownerUnchanged() const { return XGetSelectionOwner(m_connection->display(), m_selection) == m_owner; }
    // Whether the read's end has come. A request of ours may have waited on a server that another
    // client held past it, and answers that came meanwhile are no read within the bound.
    bool pastEnd() const { return Clock::now() >= m_end; }
    // Whether the read stopped (refused as too large, past its bound, called off, its owner changed
    // or silent) with its owner still at work for it: an answer not come yet, or a transfer not at
    // its end. It is to be drained (drainTheRest) before the conversation ends: an owner that serves
    // one reader at a time serves no one else until its transfer has reached its end, and one that
    // writes to a reader gone may wait for ever, or fail.
    bool leftUnfinished() const { return m_awaited != None || m_transferUnfinished; }

    // Takes what the read left unfinished to its end, dropping everything unread, for as long as
    // the owner goes on: the answer awaited, and the transfer it starts or had started, each step
    // within the time the whole read was allowed and within the silence allowed in the read,
    // whoever owns the selection meanwhile. `token` calls it off.
    void drainTheRest(QuorCancellationToken token)
    {
        m_draining = true;
        m_token = std::move(token);
        if (m_awaited != None) {
            takeLateAnswer();
        }
        if (m_transferUnfinished) {
            droppingTheRest(Reply::stopped(Shortfall::tooLarge));
        }
    }

    Reply convert(Atom target, qsizetype budget)
    {
        Display* display = m_connection->display();
        XDeleteProperty(display, m_window, m_property);
        XConvertSelection(display, m_selection, target, m_property, m_window, CurrentTime);
        XFlush(display);
        m_awaited = target;
        XEvent event;
        const Shortfall answered = awaitAnswer(event);
        if (answered != Shortfall::none) {
            return Reply::stopped(answered);
        }
        m_awaited = None;
        if (event.xselection.property == None) {
            return Reply{Reply::Outcome::refused};
        }
        const std::optional<Header> header = readHeader();
        if (!header) {
            return Reply{Reply::Outcome::refused};
        }
        if (header->type == m_connection->atom("INCR")) {
            return receiveIncrementally(budget);
        }
        if (header->heldSize() > budget) {
            XDeleteProperty(display, m_window, m_property);
            return Reply::stopped(Shortfall::tooLarge);
        }
        return takeProperty(header->bytesLeft, true);
    }

private:
    struct Header {
        Atom type = None;
        int format = 0;
        // On the wire, where a format 32 item takes 4 bytes.
        unsigned long bytesLeft = 0;

        // What the property takes in memory once read.
        qsizetype heldSize() const
        {
            const auto wireItemSize = static_cast<unsigned long>(std::max(format / 8, 1));
            const auto held = static_cast<unsigned long>(std::max<qsizetype>(heldItemSize(format), 1));
            return static_cast<qsizetype>(std::min<unsigned long>(bytesLeft / wireItemSize * held,
                                                                  std::numeric_limits<qsizetype>::max()));
        }
    };

    // The longest silence allowed now: an owner whose process is looked at is silent only while
    // that process does nothing.
    milliseconds silenceBound() const
    {
        return m_limits.unwatchedIdle && !m_ownerProcess ? *m_limits.unwatchedIdle : m_limits.idle;
    }

    // Looks at a watched owner: a stop when the selection has moved on, and whether its process
    // works.
    X11EventWait::Look lookAtOwner(std::optional<ProcessActivity>& activity)
    {
        // A drain goes on: the owner's process still waits for the transfer's end, whoever owns the
        // selection now.
        if (!m_draining && !ownerUnchanged()) {
            return {true, false};
        }
        bool working = false;
        if (m_ownerProcess) {
            const std::optional<ProcessActivity> now = ProcessActivity::read(*m_ownerProcess);
            working = now && activity && now->showsWorkSince(*activity);
            activity = now;
        }
        return {false, working};
    }

    // Waits for an event that `match` accepts, while the owner keeps within the limits (silent no
    // longer than allowed, the read not past its end); other events are dropped.
    Shortfall waitFor(XEvent& event, const std::function<bool(const XEvent&)>& match)
    {
        const bool watching = m_limits.unwatchedIdle.has_value();
        std::optional<ProcessActivity> activity =
            watching && m_ownerProcess ? ProcessActivity::read(*m_ownerProcess) : std::nullopt;
        const X11EventWait::Bounds bounds{m_end, silenceBound(), watching ? ownerLookInterval : milliseconds(0)};
        const std::function<X11EventWait::Look()> look = [this, &activity] { return lookAtOwner(activity); };
        switch (X11EventWait::until(m_connection->display(), event, match, bounds, m_token,
                                    watching ? look : std::function<X11EventWait::Look()>())) {
        case X11EventWait::End::event: return Shortfall::none;
        case X11EventWait::End::calledOff: return Shortfall::calledOff;
        case X11EventWait::End::pastEnd: return Shortfall::tooLong;
        case X11EventWait::End::silent: return Shortfall::ownerSilent;
        case X11EventWait::End::stopped: return Shortfall::ownerChanged;
        }
        return Shortfall::ownerSilent;
    }

    Shortfall awaitAnswer(XEvent& event)
    {
        return waitFor(event, [this](const XEvent& candidate) {
            return candidate.type == SelectionNotify && candidate.xselection.requestor == m_window
                   && candidate.xselection.selection == m_selection && candidate.xselection.target == m_awaited;
        });
    }

    // Draining, each step gets as long as the whole read had, and no less than the silence allowed.
    void startDrainStep() { m_end = Clock::now() + std::max(m_limits.total, silenceBound()); }

    // The answer the read stopped waiting for, dropped when it comes; a transfer it starts is left
    // to be drained.
    void takeLateAnswer()
    {
        startDrainStep();
        XEvent event;
        if (awaitAnswer(event) != Shortfall::none) {
            return;
        }
        m_awaited = None;
        if (event.xselection.property == None) {
            return;
        }
        const std::optional<Header> header = readHeader();
        Display* display = m_connection->display();
        XDeleteProperty(display, m_window, m_property);
        XFlush(display);
        m_transferUnfinished = header && header->type == m_connection->atom("INCR");
    }

    std::optional<Header> readHeader() const
    {
        Header header;
        unsigned long count = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(m_connection->display(), m_window, m_property, 0, 0, False,
                                              AnyPropertyType, &header.type, &header.format, &count, &header.bytesLeft, &data);
        if (data != nullptr) {
            XFree(data);
        }
        if (status != Success || header.type == None) {
            return std::nullopt;
        }
        return header;
    }

    // Reads the whole property (of `bytes` bytes on the wire) into one array made to its size, a
    // slice at a time so that only one slice is ever held twice, and deletes it at its end when
    // asked: a deletion tells an incremental owner to send its next chunk.
    Reply takeProperty(unsigned long bytes, bool remove)
    {
        Reply reply{Reply::Outcome::data};
        const long units = static_cast<long>((bytes + 3) / 4);
        for (long offset = 0;;) {
            const long length = std::min(units - offset, propertySliceUnits);
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* raw = nullptr;
            const int status = XGetWindowProperty(m_connection->display(), m_window, m_property, offset, length,
                                                  remove ? True : False, AnyPropertyType, &type, &format, &count,
                                                  &remaining, &raw);
            const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
            const qsizetype itemSize = heldItemSize(format);
            const bool first = offset == 0;
            // A property that changes between two slices is no one answer.
            if (status != Success || type == None || itemSize == 0
                || (!first && (type != reply.type || format != reply.format))) {
                return Reply{Reply::Outcome::refused};
            }
            if (first) {
                reply.type = type;
                reply.format = format;
                const unsigned long wireBytes = std::min(count * static_cast<unsigned long>(format / 8) + remaining,
                                                         static_cast<unsigned long>(units) * 4);
                reply.bytes.reserve(static_cast<qsizetype>(wireBytes / static_cast<unsigned long>(format / 8)) * itemSize);
            }
            if (data) {
                reply.bytes.append(reinterpret_cast<const char*>(data.get()), static_cast<qsizetype>(count) * itemSize);
            }
            reply.items += static_cast<qsizetype>(count);
            offset += length;
            if (remaining == 0 || offset >= units) {
                return reply;
            }
        }
    }

    // The owner sends a long answer in chunks: each deletion of our property asks for the next, and
    // an empty chunk ends it. The INCR property itself states a lower bound of the size. What the
    // chunks take in memory is counted against `budget`, whatever their format.
    Reply receiveIncrementally(qsizetype budget)
    {
        Display* display = m_connection->display();
        const QList<unsigned long> announced = takeProperty(sizeof(quint32), false).values();
        // The transfer starts however it ends: until its end, the read leaves it to be drained.
        XDeleteProperty(display, m_window, m_property);
        XFlush(display);
        m_transferUnfinished = true;
        if (!announced.isEmpty() && announced.first() > static_cast<unsigned long>(budget)) {
            // The refusal comes now; the rest is drained after the read.
            return Reply::stopped(Shortfall::tooLarge);
        }
        Reply whole{Reply::Outcome::data};
        for (bool first = true;; first = false) {
            const Shortfall arrived = awaitChunk();
            if (arrived != Shortfall::none) {
                return Reply::stopped(arrived);
            }
            const std::optional<Header> header = readHeader();
            if (!header) {
                continue;
            }
            if (whole.bytes.size() + header->heldSize() > budget) {
                whole = {};
                XDeleteProperty(display, m_window, m_property);
                XFlush(display);
                return Reply::stopped(Shortfall::tooLarge);
            }
            const Reply chunk = takeProperty(header->bytesLeft, true);
            XFlush(display);
            if (chunk.outcome != Reply::Outcome::data) {
                // A chunk that cannot be read may still be there: its deletion asks for the next.
                whole = {};
                XDeleteProperty(display, m_window, m_property);
                XFlush(display);
                return droppingTheRest(Reply{Reply::Outcome::refused});
            }
            if (first) {
                whole.type = chunk.type;
                whole.format = chunk.format;
            }
            if (chunk.items == 0) {
                m_transferUnfinished = false;
                return whole;
            }
            if (chunk.format != whole.format) {
                // Pieces of another size would be taken apart wrongly.
                whole = {};
                return droppingTheRest(Reply{Reply::Outcome::refused});
            }
            makeRoom(whole.bytes, chunk.bytes.size(), budget);
            whole.bytes.append(chunk.bytes);
            whole.items += chunk.items;
        }
    }

    // Grows `bytes` to hold `more`, within `budget`, in place where it can: an append that runs out
    // of room copies everything into a new array, holding twice the size while it copies, where
    // growing the allocation itself moves no bytes.
    static void makeRoom(QByteArray& bytes, qsizetype more, qsizetype budget)
    {
        const qsizetype needed = bytes.size() + more;
        if (needed > bytes.capacity()) {
            bytes.reserve(std::min(std::max(needed, 2 * bytes.capacity()), std::max(needed, budget)));
        }
    }

    // Asks for every further chunk of a transfer that is not kept and drops it unread, so that its
    // owner gets to the end it waits for and serves the next reader: within the read's bounds, or,
    // draining, each chunk within the time the whole read had. The next chunk has been asked for.
    // Gives `result` back, or why the read stopped meanwhile when `result` is no stop of its own.
    Reply droppingTheRest(Reply result)
    {
        Display* display = m_connection->display();
        for (;;) {
            if (m_draining) {
                startDrainStep();
            }
            const Shortfall arrived = awaitChunk();
            if (arrived != Shortfall::none) {
                return result.outcome == Reply::Outcome::stopped ? result : Reply::stopped(arrived);
            }
            const std::optional<Header> header = readHeader();
            XDeleteProperty(display, m_window, m_property);
            XFlush(display);
            if (header && header->bytesLeft == 0) {
                m_transferUnfinished = false;
                return result;
            }
        }
    }

    Shortfall awaitChunk()
    {
        XEvent event;
        return waitFor(event, [this](const XEvent& candidate) {
            return candidate.type == PropertyNotify && candidate.xproperty.window == m_window
                   && candidate.xproperty.atom == m_property && candidate.xproperty.state == PropertyNewValue;
        });
    }

    std::unique_ptr<X11Connection> m_connection;
    SelectionLimits m_limits;
    QuorCancellationToken m_token;
    Clock::time_point m_end;
    Atom m_selection = None;
    Atom m_property = None;
    Window m_window = None;
    Window m_owner = None;
    std::optional<qint64> m_ownerProcess;
    bool m_transferUnfinished = false;
    // The target of a request not answered yet.
    Atom m_awaited = None;
    // The read has ended; what is left is drained.
    bool m_draining = false;
};

// Hands what the read left unfinished over to be drained, after the read. With as many drains under
// way as allowed, it is left where it is.
inline void drainWhatIsLeft(std::shared_ptr<Conversation> conversation)
{
    if (!conversation->isOpen() || !conversation->leftUnfinished()) {
        return;
    }
    SelectionDrains::start([conversation = std::move(conversation)](const QuorCancellationToken& applicationEnding) {
        conversation->drainTheRest(applicationEnding);
    });
}

} // namespace quor::platform::selection_detail
