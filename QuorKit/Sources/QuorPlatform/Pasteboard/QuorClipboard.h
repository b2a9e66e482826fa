#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace quor::platform {

class ServedMimeData;

// The general pasteboard: the CLIPBOARD selection, written through QClipboard. Another client's
// clipboard is read on a worker thread (one format at a time can take its owner long), our own
// content from memory. Used on the GUI thread.
class Clipboard : public QObject {
    Q_OBJECT
public:
    using Entry = std::pair<QString, QByteArray>;

    // The largest clipboard text the application works on.
    static constexpr qsizetype maximumTextBytes = 16 * 1024 * 1024;
    // The bounds of one read of the whole content from another program. An owner is given time
    // while it makes a large answer (a toolkit encodes a picture on request, for seconds on a busy
    // machine, before its first byte): its silence counts only while its process does nothing, for
    // contentSilenceLimit; one whose process cannot be looked at may be silent for
    // contentUnwatchedSilenceLimit (a 4K PNG takes a toolkit about 3 s on an idle machine). The
    // whole read ends at contentReadLimit: a 4K photo from a toolkit that encodes it on request
    // took up to 10 s with every core busy, and the user can call the read off meanwhile.
    static constexpr std::chrono::milliseconds contentSilenceLimit{1000};
    static constexpr std::chrono::milliseconds contentUnwatchedSilenceLimit{5000};
    static constexpr std::chrono::milliseconds contentReadLimit{30000};
    static constexpr qsizetype maximumContentBytes = 256 * 1024 * 1024;
    // How long past those bounds a worker still held by the server is waited for.
    static constexpr std::chrono::milliseconds workerGrace{1000};

    // The process's one instance; the change count starts at its creation.
    static Clipboard& shared();

    // True when the clipboard's content is at hand in this process, without asking another client:
    // our own content, or any clipboard off X11. The toolkit's word: it goes on taking the
    // clipboard for ours until it has handled a loss.
    static bool readsLocally();
    // readsLocally(), and the X server names this process as the clipboard's owner now (asked on a
    // worker).
    static QCoro::Task<bool> isHeldHere();

    // Grows by one with every change of the clipboard's content, by this process or another.
    qint64 changeCount() const { return m_changeCount; }

    // Every format on offer, in the order offered, empty ones included, each piece of content
    // kept once (see ClipboardContent): a picture from another program as its PNG only. Empty when
    // the clipboard is empty. A cancelled `token`
    // ends a read from another program, which then comes back short.
    QCoro::Task<SelectionContentRead> content(QuorCancellationToken token = {}) const;
    // The plain text on offer, if any. Throws SelectionTooLargeError beyond maximumTextBytes.
    QCoro::Task<std::optional<QString>> text() const;

    // Lets the toolkit learn the display server's current time, which stamps our next claim.
    // Restoring content right after another client claimed the clipboard needs it: a claim stamped
    // no later than that client's would be ignored by it, and it would keep offering a stale list
    // of formats. Finishes once the toolkit has seen the time, or after a short bound.
    QCoro::Task<> learnServerTime();

    // Offers `content` again over the claim of another client, stamped with the server's time learnt
    // just before; empty content gives the clipboard up. False when the claim did not take: a claim
    // made meanwhile was later still, and stays.
    QCoro::Task<bool> writeOverAnother(ClipboardContent content);
    // The same at once, stamped with the latest server time the toolkit has heard.
    bool writeOver(const ClipboardContent& content);

    // Gives the clipboard up: afterwards it is empty.
    void clear();
    // Gives the clipboard up as the application ends, only if our latest claim is still the
    // clipboard's: the toolkit first forgets our content, so that it has nothing left to hand over
    // as it ends (a manager owning CLIPBOARD_MANAGER that never answers would hold the exit for
    // seconds), then the X server is told, stamped with that claim's own time, so that a claim another
    // client made since stays. A manager that keeps a copy of every claim then puts its own back.
    // From its call on, nothing claims the clipboard any more (writes do nothing).
    QCoro::Task<> giveUpAtQuit();
    // A reader is about to take every format of our content (a clipboard manager asked to save it):
    // their image encodings are begun, in the order offered, as far as their bound keeps them.
    void makeEncodingsAhead() const;
    // Whether giveUpAtQuit() was called.
    bool isGivenUp() const { return m_givenUp; }
    // Offers exactly these formats and bytes.
    void write(const QList<Entry>& entries);
    // Offers `content` again, each format made when it is asked for.
    void write(const ClipboardContent& content);
    // Offers `text` as plain text through content that reports served requests. The pointer turns
    // null when the content is replaced.
    QPointer<ServedMimeData> writeTrackedText(const QString& text);

    // Counts this process's own claims of the clipboard; the latest is the content it offers, or
    // offered until another program took the clipboard over.
    quint64 ownClaimSerial() const { return m_ownClaimSerial; }
    // How many of the latest changes of the clipboard are claims of ours, since another client's.
    quint64 ownClaimsInARow() const { return m_ownClaimsInARow; }
    // One request another client made of our content: the window it named (which names the
    // client), the format it asked for (an atom), and which request it was (counted in this process).
    // All 0 outside one, and for this process reading its own content.
    struct Request {
        unsigned long requestor = 0;
        unsigned long target = 0;
        quint64 serial = 0;
    };
    // The request the toolkit serves now.
    Request requestBeingServed() const;

    // Counts the changes of the clipboard's owner the X server told of, in its order (also this
    // process's own claims), as the toolkit has heard them so far: learnServerTime() first, to have
    // heard every change before it.
    quint64 ownerChanges() const;
    // One claim of the clipboard: the window that claimed it (0: nobody), and its client.
    struct OwnerClaim {
        unsigned long window = 0;
        unsigned long client = 0;
    };
    // The claims after change number `after`, in order, this process's own left out; nothing when the
    // log no longer reaches back that far.
    std::optional<QList<OwnerClaim>> othersClaimsSince(quint64 after) const;
    // This process's own client on the display: the toolkit's connection, whose claims are ours.
    static std::optional<unsigned long> ownClient();

signals:
    void changed();
    // Queued after another client asked for data of our own content (not for its list of formats):
    // `claim` is ownClaimSerial() at the time; `requestor`, `target` and `request` are those of
    // requestBeingServed() then.
    void ownContentRead(quint64 claim, unsigned long requestor, unsigned long target, quint64 request);
    // Queued after another client asked anything of our content, its list of formats included; the
    // same arguments.
    void ownClaimRequested(quint64 claim, unsigned long requestor, unsigned long target, quint64 request);
    // Queued after tracked content (ServedMimeData number `content`) was read; also when the content
    // is gone by then. `requestor`, `target` and `request` are those of requestBeingServed(), all 0
    // for a read by this process itself; `afterArm` tells whether the content had been armed;
    // `servedAtMs` is when, on ServedMimeData's clock; `instead` that the reader was served what the
    // content serves instead of itself (see ServedMimeData::serveInsteadWhen).
    void trackedContentServed(quint64 content, unsigned long requestor, unsigned long target, quint64 request,
                              bool afterArm, qint64 servedAtMs, bool instead);

private:
    class RequestLog;

    // The result of `read`, or its shortfall once `token` is cancelled or `end` (with a grace for
    // the worker) has passed, whether or not the worker has finished.
    static QCoro::Task<SelectionContentRead> awaitRead(QFuture<SelectionContentRead> read, QDeadlineTimer end,
                                                       QuorCancellationToken token);

    // Makes the toolkit drop the content of our claim (on `window`, stamped `claimTime`), within a
    // short bound.
    QCoro::Task<> forgetOwnContent(unsigned long window, unsigned long claimTime);

    Clipboard();
    ~Clipboard() override;

    qint64 m_changeCount = 0;
    quint64 m_ownClaimSerial = 0;
    quint64 m_ownClaimsInARow = 0;
    bool m_givenUp = false;
    // The content this class put on offer last, while the toolkit still has it.
    QPointer<QMimeData> m_offered;
    std::unique_ptr<RequestLog> m_requestLog;
};

} // namespace quor::platform
