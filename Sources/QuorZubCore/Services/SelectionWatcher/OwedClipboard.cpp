#include "QuorZubCore/Services/SelectionWatcher/OwedClipboard.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>

using quor::platform::Clipboard;
using quor::platform::ClipboardContent;
using quor::platform::SelectionTooLargeError;
using quor::platform::ServedMimeData;
using quor::platform::X11Connection;

namespace {
void log(const QString& line)
{
    QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(line, QStringLiteral("watcher"));
}

QString endingName(OwedClipboard::Ending ending)
{
    switch (ending) {
    case OwedClipboard::Ending::fetchWaitOver: return QStringLiteral("the wait for the target's fetch is over");
    case OwedClipboard::Ending::followOver: return QStringLiteral("the replacement is no longer followed");
    case OwedClipboard::Ending::otherWork: return QStringLiteral("other clipboard work begins");
    case OwedClipboard::Ending::userPressed: return QStringLiteral("the user pressed a key or a button");
    case OwedClipboard::Ending::abandoned: return QStringLiteral("the replacement was given up");
    case OwedClipboard::Ending::quit: return QStringLiteral("the application quits");
    }
    return {};
}
} // namespace

OwedClipboard::OwedClipboard(QThreadPool& worker, KeeperTest isKeeper, ClaimerTest claimsWhatItReads, QObject* parent)
    : QObject(parent), m_worker(worker), m_isKeeper(std::move(isKeeper)), m_claimsWhatItReads(std::move(claimsWhatItReads))
{
    if (m_presses.open()) {
        connect(&m_presses, &quor::platform::PressNotifier::pressed, this, &OwedClipboard::onPress);
    }
    connect(&Clipboard::shared(), &Clipboard::ownContentRead, this,
            [this](quint64 claim, unsigned long requestor) { noteRead(claim, requestor); });
    connect(&Clipboard::shared(), &Clipboard::trackedContentServed, this,
            [this](quint64 content, unsigned long requestor, unsigned long, quint64, bool, qint64, bool instead) {
                noteServed(content, requestor, instead);
            });
}

OwedClipboard::~OwedClipboard()
{
    if (isOwed() && clipboardHoldsOurClaim()) {
        payBack();
    }
}

quint64 OwedClipboard::take(ClipboardContent usersContent, QString text, QPointer<ServedMimeData> replacement,
                            qint64 changeCount, Serving serving, std::function<void(SelectionReplaceOutcome)> tell)
{
    drop();
    ++m_debt;
    m_held = true;
    m_owed = true;
    m_usersContent = std::move(usersContent);
    m_text = std::move(text);
    m_replacement = std::move(replacement);
    m_offers = {};
    if (m_replacement) {
        m_offers.insert(m_replacement->serial());
    }
    m_claims = {Clipboard::shared().ownClaimSerial()};
    m_changeCount = changeCount;
    m_ownerMark = Clipboard::shared().ownerChanges();
    m_tell = std::move(tell);
    m_serving = std::move(serving);
    serveAsOwed();
    return m_debt;
}

void OwedClipboard::keysOut(quint64 debt)
{
    if (isCurrent(debt) && m_serving.othersUntilPress) {
        watchPresses();
    }
}

void OwedClipboard::pasteAwaited(quint64 debt)
{
    if (isCurrent(debt)) {
        m_pasteAwaited = true;
    }
}

void OwedClipboard::pasteSeen(quint64 debt)
{
    if (isCurrent(debt)) {
        m_pasteAwaited = false;
    }
}

void OwedClipboard::setTarget(quint64 debt, PasteTarget target)
{
    if (isCurrent(debt)) {
        m_target = std::move(target);
    }
}

void OwedClipboard::owe(quint64 debt, std::optional<SelectionReplaceOutcome> wordsIfCutShort)
{
    if (!isCurrent(debt)) {
        return;
    }
    m_owed = true;
    m_wordsIfCutShort = wordsIfCutShort;
    settleOnPress(true);
}

void OwedClipboard::expectFetchUntil(quint64 debt, QDeadlineTimer until)
{
    if (isCurrent(debt)) {
        m_fetchUntil = until;
    }
}

void OwedClipboard::resultStays(quint64 debt)
{
    if (!isCurrent(debt)) {
        return;
    }
    m_owed = false;
    m_wordsIfCutShort.reset();
    m_fetchUntil = QDeadlineTimer();
    m_pasteAwaited = false;
    // Said to be on the clipboard, the result is there for every reader.
    m_serving = Serving{};
    settleOnPress(false);
}

QPointer<ServedMimeData> OwedClipboard::reoffer(quint64 debt, QSet<unsigned long> targetClients)
{
    if (!isCurrent(debt)) {
        return nullptr;
    }
    m_serving.target = std::move(targetClients);
    m_serving.othersUntilPress = true;
    Clipboard& clipboard = Clipboard::shared();
    const QPointer<ServedMimeData> offered = clipboard.writeTrackedText(m_text);
    if (!offered) {
        return nullptr;
    }
    offered->arm();
    m_replacement = offered;
    m_offers.insert(offered->serial());
    m_claims.insert(clipboard.ownClaimSerial());
    m_changeCount = clipboard.changeCount();
    m_ownerMark = clipboard.ownerChanges();
    watchPresses();
    awaitKnownReadersPaste(debt);
    return offered;
}

void OwedClipboard::awaitReadersPaste(quint64 debt)
{
    if (!isCurrent(debt)) {
        return;
    }
    if (!m_serving.othersUntilPress) {
        m_serving.othersUntilPress = true;
        watchPresses();
    }
    awaitKnownReadersPaste(debt);
}

void OwedClipboard::awaitKnownReadersPaste(quint64 debt)
{
    if (!isCurrent(debt)) {
        return;
    }
    m_pasteAwaited = true;
    // Told "pasted" from a read that proved nothing, or told it is awaited: cut short, the words say
    // it may not have pasted.
    owe(debt, SelectionReplaceOutcome::pasteNotSeen);
}

QCoro::Task<bool> OwedClipboard::settle(quint64 debt, Ending ending)
{
    QPointer<OwedClipboard> self(this);
    // One settling at a time: a second waits for the first, then finds what it left.
    while (self && m_settling) {
        co_await qCoro(&m_settled, &quor::detail::SignalRelay::fired);
    }
    if (!self || !isCurrent(debt)) {
        co_return false;
    }
    const bool dropsAll = ending != Ending::fetchWaitOver;
    if (!m_owed) {
        if (dropsAll) {
            drop();
        }
        co_return false;
    }
    m_settling = true;
    // However this ends, an error included, the next settling goes on.
    const auto settled = qScopeGuard([self] {
        if (self) {
            self->m_settling = false;
            self->m_settled.fire();
        }
    });
    settleOnPress(false);
    bool back = false;
    if (clipboardHoldsOurClaim() && ending == Ending::quit && m_replacement && !replacementReachedOthers()) {
        // Whatever the predicate of the offer says from now on, as the debt is dropped.
        m_replacement->serveInsteadWhen([] { return true; }, m_usersContent);
        m_restoreClaim = Clipboard::shared().ownClaimSerial();
        m_restoreChangeCount = Clipboard::shared().changeCount();
        back = true;
    } else if (clipboardHoldsOurClaim()) {
        payBack();
        back = true;
    } else if (co_await ownerOffersOurReplacement()) {
        if (!self) {
            co_return false;
        }
        const quor::platform::ClipboardContent users = m_usersContent;
        // Should the program claim again meanwhile (a keeper re-asserting its copy), the user's
        // clipboard is claimed again over it; over anyone else's later claim, never.
        for (int attempt = 0; attempt < 3 && !back; ++attempt) {
            back = co_await Clipboard::shared().writeOverAnother(users);
            if (!self) {
                co_return false;
            }
            if (!back) {
                const bool stillOurs = co_await ownerOffersOurReplacement();
                if (!self) {
                    co_return false;
                }
                if (!stillOurs) {
                    break;
                }
            }
        }
        m_restoreClaim = Clipboard::shared().ownClaimSerial();
        m_restoreChangeCount = Clipboard::shared().changeCount();
        log(QStringLiteral("Replace: another program took the replacement over as it was; the user's clipboard is put "
                           "back over that copy"));
    }
    if (!self) {
        co_return false;
    }
    m_owed = false;
    m_fetchUntil = QDeadlineTimer();
    // The target may still paste once we are gone: what it gets then is what the user had copied.
    const bool pasteStillAwaited = std::exchange(m_pasteAwaited, false) && ending == Ending::quit && back;
    const std::optional<SelectionReplaceOutcome> words =
        pasteStillAwaited ? std::optional<SelectionReplaceOutcome>(SelectionReplaceOutcome::quitBeforeThePaste)
                          : std::exchange(m_wordsIfCutShort, std::nullopt);
    const std::function<void(SelectionReplaceOutcome)> tell = m_tell;
    if (dropsAll) {
        drop();
    }
    // Told last: the debt is settled whatever the words do.
    if (ending != Ending::fetchWaitOver) {
        log(QStringLiteral("Replace, afterwards: %1 while the user's clipboard was owed: %2")
                .arg(endingName(ending), back ? QStringLiteral("it is put back")
                                              : QStringLiteral("the clipboard holds another copy since, which stays")));
        if (words && tell) {
            tell(*words);
        }
    }
    co_return back;
}

void OwedClipboard::release(quint64 debt)
{
    if (isCurrent(debt) && !m_owed && !m_settling) {
        drop();
    }
}

QSet<unsigned long> OwedClipboard::otherReaders() const
{
    QSet<unsigned long> others = m_readers;
    for (const unsigned long client : m_target.clients) {
        others.remove(client);
    }
    return others;
}

bool OwedClipboard::clipboardHoldsOurClaim() const
{
    return Clipboard::shared().changeCount() == m_changeCount;
}

void OwedClipboard::payBack()
{
    Clipboard& clipboard = Clipboard::shared();
    if (m_usersContent.isEmpty()) {
        clipboard.clear();
    } else {
        clipboard.write(m_usersContent);
    }
    m_restoreClaim = clipboard.ownClaimSerial();
    m_restoreChangeCount = clipboard.changeCount();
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
    // A program the user pasted the result into, and copied it there, keeps that copy.
    if (!m_isKeeper || !m_isKeeper(taker, m_claims)) {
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

void OwedClipboard::noteRead(quint64 claim, unsigned long requestor)
{
    if (!m_held || !m_claims.contains(claim) || requestor == 0) {
        return;
    }
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        m_readers.insert(connection->resourceBase(requestor));
    }
}

void OwedClipboard::noteServed(quint64 content, unsigned long requestor, bool instead)
{
    if (!m_held || instead || requestor == 0 || !m_offers.contains(content)) {
        return;
    }
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        m_replacementReaders.insert(connection->resourceBase(requestor));
    }
}

bool OwedClipboard::replacementReachedOthers() const
{
    return std::any_of(m_replacementReaders.cbegin(), m_replacementReaders.cend(),
                       [this](unsigned long client) {
                           return !m_target.clients.contains(client) && !m_serving.target.contains(client);
                       });
}

void OwedClipboard::settleOnPress(bool settles)
{
    // Served to others only until a press, the replacement reaches nobody the user pastes into
    // afterwards: a press changes nothing of it.
    m_settlesOnPress = settles && !m_serving.othersUntilPress;
    if (m_settlesOnPress) {
        watchPresses();
    } else if (!settles) {
        m_presses.unwatch();
    }
    if (settles) {
        serveAsOwed();
    }
}

void OwedClipboard::watchPresses()
{
    m_presses.watch();
    m_pressBaseline = m_presses.presses();
}

bool OwedClipboard::pressedSinceWatched()
{
    return m_presses.isWatching() && m_presses.presses() != m_pressBaseline;
}

void OwedClipboard::serveAsOwed()
{
    if (!m_replacement) {
        return;
    }
    // A paste the user asks for with a press gets their own content, even where the toolkit serves it
    // before the press has been heard here.
    auto movedOn = std::make_shared<bool>(false);
    m_replacement->serveInsteadWhen(
        [self = QPointer<OwedClipboard>(this), debt = m_debt, movedOn] {
            if (!*movedOn && self && self->isCurrent(debt) && self->pressedSinceOwed()) {
                *movedOn = true;
            }
            return *movedOn || (self && self->isCurrent(debt) && !self->servesTheReplacementNow());
        },
        m_usersContent);
}

bool OwedClipboard::servesTheReplacementNow()
{
    const X11Connection* connection = X11Connection::forCurrentThread();
    const unsigned long requestor = Clipboard::shared().requestBeingServed().requestor;
    const unsigned long client = connection != nullptr && requestor != 0 ? connection->resourceBase(requestor) : 0;
    // This process reading its own content: a widget of the target, or the user's paste into one.
    if (client == 0 ? m_target.isThisApplication
                    : m_serving.target.contains(client) || (m_claimsWhatItReads && m_claimsWhatItReads(client))) {
        return true;
    }
    if (client != 0 && m_serving.managers.contains(client)) {
        return false;
    }
    return !(m_serving.othersUntilPress && pressedSinceWatched());
}

bool OwedClipboard::pressedSinceOwed()
{
    const bool pressed = m_settlesOnPress && pressedSinceWatched();
    if (pressed) {
        // The press may have been taken in here, where the notifier no longer hears of it.
        QTimer::singleShot(0, this, &OwedClipboard::onPress);
    }
    return pressed;
}

void OwedClipboard::onPress()
{
    if (m_held && m_owed && m_settlesOnPress && !m_settling && m_presses.presses() != m_pressBaseline) {
        m_settlesOnPress = false;
        emit userMovedOn();
    }
}

void OwedClipboard::drop()
{
    settleOnPress(false);
    m_held = false;
    m_owed = false;
    m_settling = false;
    m_usersContent = {};
    m_text.clear();
    m_replacement.clear();
    m_claims.clear();
    m_readers.clear();
    m_offers.clear();
    m_replacementReaders.clear();
    m_serving = Serving{};
    m_pasteAwaited = false;
    m_target = {};
    m_tell = {};
    m_wordsIfCutShort.reset();
    m_fetchUntil = QDeadlineTimer();
}
