#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using quor::platform::Clipboard;
using quor::platform::X11Connection;

// Who reads what this process offers on its own, and what is known of a replacement's readers.

void SelectionWatcherService::noteOwnContentRead(quint64 claim, unsigned long requestor)
{
    const X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr || requestor == 0) {
        return;
    }
    // Only the latest claims matter: the one a replacement is measured against, and its own.
    for (auto it = m_offerReaders.begin(); it != m_offerReaders.end();) {
        it = it.key() + ClaimReadLog::rememberedClaims < claim ? m_offerReaders.erase(it) : std::next(it);
    }
    const unsigned long client = connection->resourceBase(requestor);
    // Known to read an earlier claim of ours on its own, it reads this one so too.
    const bool knownReader = std::any_of(m_offerReaders.cbegin(), m_offerReaders.cend(), [client](const auto& readers) {
        return readers.value(client).value_or(false);
    });
    QHash<unsigned long, std::optional<bool>>& readers = m_offerReaders[claim];
    if (readers.contains(client)) {
        return;
    }
    readers.insert(client, knownReader ? std::optional<bool>(true) : std::nullopt);
    if (!knownReader) {
        classifyReader(QPointer<SelectionWatcherService>(this), claim, requestor, client);
    }
}

QCoro::Task<> SelectionWatcherService::classifyReader(QPointer<SelectionWatcherService> self, quint64 claim,
                                                      unsigned long requestor, unsigned long client)
{
    // A paste the user makes is a read by the application with the keyboard; a read by anyone
    // else was nobody's asking.
    QFuture<std::pair<PasteReader, bool>> asking = QtConcurrent::run(&self->m_windowQueries, [requestor] {
        const PasteReader reader = PasteFacts::readerOf(requestor);
        return std::pair(reader, PasteReadJudge::roleOf(reader, PasteFacts::focusedApplication())
                                     == PasteReadJudge::Role::other);
    });
    const auto [reader, unasked] = co_await asking;
    if (self) {
        self->rememberReader(client, reader);
    }
    if (self && unasked) {
        self->m_readLog.markReader(client);
    }
    if (self && self->m_offerReaders.contains(claim)) {
        markReader(self->m_offerReaders[claim], client, unasked);
    }
}

void SelectionWatcherService::markReader(QHash<unsigned long, std::optional<bool>>& readers, unsigned long client,
                                         bool unasked)
{
    // Once known to read claims on its own, it stays so for this claim.
    if (!readers.value(client).value_or(false)) {
        readers.insert(client, unasked);
    }
}

void SelectionWatcherService::noteReadsEveryClaim(quint64 claim, unsigned long client)
{
    m_readLog.markReader(client);
    markReader(m_offerReaders[claim], client, true);
}

std::optional<bool> SelectionWatcherService::readOurLatestOfferUnasked(unsigned long client) const
{
    return m_offerReaders.value(Clipboard::shared().ownClaimSerial()).value(client);
}

QSet<unsigned long> SelectionWatcherService::latestOfferReadersUnasked() const
{
    QSet<unsigned long> unasked;
    const QHash<unsigned long, std::optional<bool>> readers = m_offerReaders.value(Clipboard::shared().ownClaimSerial());
    for (auto it = readers.cbegin(); it != readers.cend(); ++it) {
        if (it.value().value_or(false)) {
            unasked.insert(it.key());
        }
    }
    return unasked;
}

bool SelectionWatcherService::isKnownKeeper(unsigned long client, const QSet<quint64>& claims) const
{
    if (m_knownKeepers.contains(client)) {
        return true;
    }
    return std::any_of(claims.cbegin(), claims.cend(), [this, client](quint64 claim) {
        return m_offerReaders.value(claim).value(client).value_or(false);
    });
}

OwedClipboard::Readers SelectionWatcherService::readersFor(const ChosenKeys& keys, QSet<unsigned long> managers,
                                                           const QSet<unsigned long>& claimReaders) const
{
    OwedClipboard::Readers readers;
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        for (const unsigned long window : {keys.windows.focus, keys.windows.focusedTopLevel}) {
            if (window != 0) {
                readers.target.insert(connection->resourceBase(window));
            }
        }
    }
    // The target gets the replacement whatever program it is, and so does a program seen claiming
    // copies of ours, whatever its name.
    managers.subtract(readers.target);
    for (auto keeper = m_knownKeepers.keyBegin(); keeper != m_knownKeepers.keyEnd(); ++keeper) {
        managers.remove(*keeper);
    }
    readers.managers = std::move(managers);
    readers.claimReaders = claimReaders;
    readers.claimReaders.subtract(readers.target);
    // Its paste is a later fetch, maybe seconds later: whoever the user pastes into meanwhile gets
    // what they had copied.
    readers.targetReadsEveryClaim = readers.target.intersects(claimReaders);
    return readers;
}

QSet<unsigned long> SelectionWatcherService::knownClaimReaders(quint64 claimBefore) const
{
    // The claim of ours that stood when this Replace began, and the latest: the user's clipboard put
    // back for the Replace before may be ours a moment before this one's claim, too soon to be read.
    QSet<unsigned long> readers = latestOfferReadersUnasked();
    const QHash<unsigned long, std::optional<bool>> before = m_offerReaders.value(claimBefore);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.value().value_or(false)) {
            readers.insert(it.key());
        }
    }
    return readers;
}

PasteReadJudge::ClaimReads SelectionWatcherService::claimReadsFor(const QSet<unsigned long>& readers,
                                                                  quint64 claim) const
{
    PasteReadJudge::ClaimReads reads;
    for (const unsigned long client : readers) {
        quint64 last = 0;
        for (auto it = m_offerReaders.cbegin(); it != m_offerReaders.cend(); ++it) {
            if (it.key() < claim && it.value().contains(client)) {
                last = std::max(last, it.key());
            }
        }
        // One read of its own for each claim of ours since the last one it read, this one included.
        const quint64 unread = last == 0 ? 1 : claim - last;
        reads.insert(client, static_cast<int>(std::clamp<quint64>(unread, 1, ClaimReadLog::rememberedClaims)));
    }
    return reads;
}

void SelectionWatcherService::noteTargetsReadsBeforeKeys(const ReplaceReport& report, quint64 claim)
{
    for (const PasteRead& read : report.reads) {
        // Nobody had asked it to paste yet.
        if (!read.msAfterKeys && read.startsFetch && read.reader.client != 0
            && PasteReadJudge::roleOf(read.reader, report.target) == PasteReadJudge::Role::target) {
            markReader(m_offerReaders[claim], read.reader.client, true);
            rememberReader(read.reader.client, read.reader);
        }
    }
}

QList<PasteReader> SelectionWatcherService::knownFacts(const QSet<unsigned long>& clients) const
{
    QList<PasteReader> readers;
    for (const unsigned long client : clients) {
        readers.append(m_readerFacts.value(client, m_knownKeepers.value(client, PasteReader{client, std::nullopt})));
    }
    return readers;
}

void SelectionWatcherService::rememberReader(unsigned long client, const PasteReader& reader)
{
    // A few at most read claims at once; the oldest is forgotten first.
    if (m_readerFacts.size() >= ClaimReadLog::rememberedClients && !m_readerFacts.contains(client)) {
        m_readerFacts.erase(m_readerFacts.begin());
    }
    m_readerFacts.insert(client, reader);
}
