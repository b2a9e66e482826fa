#include "QuorZubCore/Services/SelectionWatcher/OwedClipboard.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QThreadPool>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

using quor::platform::Clipboard;
using quor::platform::ClipboardContent;
using quor::platform::SelectionTooLargeError;

// The user's clipboard put back over a copy of the replacement that another program took over as it
// was (a keeper of every copy), and only over such a copy.

QCoro::Task<bool> OwedClipboard::putBackOverTakersCopy()
{
    QPointer<OwedClipboard> self(this);
    if (!co_await ownerOffersOurReplacement() || !self) {
        co_return false;
    }
    const ClipboardContent users = m_usersContent;
    bool back = false;
    // Should the program claim again meanwhile (a keeper re-asserting its copy), the user's clipboard
    // is claimed again over it; over anyone else's later claim, never.
    for (int attempt = 0; attempt < 3 && !back; ++attempt) {
        back = co_await Clipboard::shared().writeOverAnother(users);
        if (!self) {
            co_return false;
        }
        if (!back) {
            const bool stillOurs = co_await ownerOffersOurReplacement();
            if (!self || !stillOurs) {
                break;
            }
        }
    }
    m_restoreClaim = Clipboard::shared().ownClaimSerial();
    m_restoreChangeCount = Clipboard::shared().changeCount();
    QuorAppLogger::shared(QStringLiteral("QuorZub"))
        ->info(QStringLiteral("Replace: another program took the replacement over as it was; the user's clipboard is "
                              "put back over that copy"),
               QStringLiteral("watcher"));
    co_return back;
}

QCoro::Task<bool> OwedClipboard::ownerOffersOurReplacement()
{
    QPointer<OwedClipboard> self(this);
    Clipboard& clipboard = Clipboard::shared();
    const qint64 seen = clipboard.changeCount();
    // Every change of owner before now has been heard, and our next claim is stamped later than
    // the last of them.
    co_await clipboard.learnServerTime();
    if (!self || clipboard.changeCount() != seen) {
        co_return false;
    }
    // Only a program that took the clipboard over from our claim itself can hold a copy of ours:
    // after another owner in between (the target copying what it pasted), it holds that one's.
    const QList<Clipboard::OwnerClaim> others = clipboard.othersClaimsSince(m_ownerMark).value_or(QList<Clipboard::OwnerClaim>{});
    const bool oneTaker = !others.isEmpty() && std::all_of(others.cbegin(), others.cend(), [&others](const auto& claim) {
        return claim.client == others.last().client;
    });
    if (!oneTaker || others.last().window == 0 || !otherReaders().contains(others.last().client)) {
        co_return false;
    }
    const unsigned long taker = others.last().client;
    // A program the user pasted the result into, and copied it there, keeps that copy: a copy the user
    // makes comes with a press between the program's read and its claim.
    if (!m_isKeeper || !m_isKeeper(taker, m_claims) || m_pressesAtOwnerChange != m_pressesAtRead.value(taker)) {
        co_return false;
    }
    const unsigned long takerWindow = others.last().window;
    // The target's own copy of what it pasted is its own, whichever process of its program made it.
    // Named rather than made inside the co_await, which GCC 12 cannot compile correctly.
    QFuture<PasteFacts::Owner> asking =
        QtConcurrent::run(&m_worker, [targets = QList<PasteTarget>{m_target}] { return PasteFacts::clipboardOwner(targets); });
    const PasteFacts::Owner owner = co_await asking;
    QFuture<std::optional<unsigned long>> askingClient = QtConcurrent::run(&m_worker, &PasteFacts::clipboardOwnerClient);
    const std::optional<unsigned long> client = co_await askingClient;
    if (!self || owner == PasteFacts::Owner::target || client != taker || clipboard.changeCount() != seen) {
        co_return false;
    }
    std::optional<QString> offered;
    try {
        offered = co_await clipboard.text();
    } catch (const SelectionTooLargeError&) {
        co_return false;
    }
    if (!self || offered != m_text || clipboard.changeCount() != seen) {
        co_return false;
    }
    QFuture<PasteReader> askingKeeper = QtConcurrent::run(&m_worker, &PasteFacts::readerOf, takerWindow);
    const PasteReader keeper = co_await askingKeeper;
    if (self) {
        emit keeperSeen(keeper);
    }
    co_return self && clipboard.changeCount() == seen;
}

