/*
 * Drives one Replace at a time through its phases. begin numbers it, claim records the user's
 * content and the replacement, and each later transition moves the phase only when the number is
 * current and the phase allows it. Clipboard signals record who read each claim, who was served
 * the replacement as it was, and the press counts at reads and owner changes. serveByTheRules
 * hooks every served read so that ReplaceRules::serve picks, per reader, the replacement or the
 * user's content. settle runs one at a time through m_settled: it puts the user's content back or
 * leaves the result, moves to the final phase, forgets, and tells the outcome last.
 */
#include "QuorZubCore/Services/SelectionWatcher/OwedClipboard.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QScopeGuard>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <algorithm>

using quor::platform::Clipboard;
using quor::platform::ClipboardContent;
using quor::platform::ServedMimeData;
using quor::platform::X11Connection;

namespace {
void log(const QString& line)
{
    QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(line, QStringLiteral("watcher"));
}

// The client a request being served comes from; 0 for this process reading its own content.
unsigned long clientServedNow()
{
    const X11Connection* connection = X11Connection::forCurrentThread();
    const unsigned long requestor = Clipboard::shared().requestBeingServed().requestor;
    // The requestor window goes through resourceBase, so readers are keyed the same way noteRead
    // and noteServed key them. With no connection on this thread, or no requestor, the result is
    // 0, which readerOf treats as this process.
    return connection != nullptr && requestor != 0 ? connection->resourceBase(requestor) : 0;
}

ClipboardContent textContent(const QString& text)
{
    ClipboardContent content;
    content.text = text;
    // There is only the plain-text format, so a reader of the result left at quit gets plain text
    // and nothing more.
    content.formats.append({QStringLiteral("text/plain"), ClipboardContent::Source::text, {}});
    return content;
}
} // namespace

OwedClipboard::OwedClipboard(QThreadPool& worker, KeeperTest isKeeper, ClaimerTest claimsWhatItReads, QObject* parent)
    : QObject(parent), m_worker(worker), m_isKeeper(std::move(isKeeper)), m_claimsWhatItReads(std::move(claimsWhatItReads))
{
    // If the notifier did not open, no press signal ever reaches onPress.
    if (m_presses.open()) {
        connect(&m_presses, &quor::platform::PressNotifier::pressed, this, &OwedClipboard::onPress);
    }
    connect(&Clipboard::shared(), &Clipboard::ownContentRead, this,
            [this](quint64 claim, unsigned long requestor) { noteRead(claim, requestor); });
    connect(&Clipboard::shared(), &Clipboard::trackedContentServed, this,
            [this](quint64 content, unsigned long requestor, unsigned long, quint64, bool, qint64, bool instead) {
                noteServed(content, requestor, instead);
            });
    // The press count at each owner change is later compared with the taker's count at its last
    // read. A press in between marks a copy the user made.
    connect(&Clipboard::shared(), &Clipboard::changed, this, &OwedClipboard::noteOwnerChange);
}

OwedClipboard::~OwedClipboard()
{
    // This path is synchronous and writes only while our latest claim still holds the clipboard. A
    // taker's copy is left alone here.
    if (isOwed() && clipboardHoldsOurClaim()) {
        payBack();
    }
}

void OwedClipboard::moveTo(ReplacePhase phase, const QString& why)
{
    // Moving to the same phase logs nothing.
    if (phase == m_phase) {
        return;
    }
    log(QStringLiteral("Replace %1: %2 -> %3: %4")
            .arg(m_number)
            .arg(replacePhaseName(m_phase), replacePhaseName(phase), why));
    m_phase = phase;
}

ReplaceServed OwedClipboard::servedTo(ReplaceReader reader)
{
    // pressedSinceKeys may schedule onPress as a side effect, so asking the rules can end the
    // Replace.
    return ReplaceRules::serve(m_phase, reader, m_readers.targetReadsEveryClaim, pressedSinceKeys());
}

quint64 OwedClipboard::begin()
{
    // forget keeps m_text and m_readers. Forcing untouched makes the log read "untouched ->
    // checking" whatever phase the last Replace ended in, with the new number.
    forget();
    ++m_number;
    m_phase = ReplacePhase::untouched;
    moveTo(ReplacePhase::checking, QStringLiteral("the clipboard is read and the selection checked"));
    return m_number;
}

void OwedClipboard::endUnclaimed(quint64 number)
{
    if (isCurrent(number) && m_phase == ReplacePhase::checking) {
        moveTo(ReplacePhase::untouched, QStringLiteral("it ended before its claim"));
    }
}

void OwedClipboard::claim(quint64 number, ClipboardContent usersContent, QString text,
                          QPointer<ServedMimeData> replacement, qint64 changeCount, Readers readers,
                          std::function<void(SelectionReplaceOutcome)> tell)
{
    // A stale number, or a phase other than checking, leaves every field untouched.
    if (!isCurrent(number) || m_phase != ReplacePhase::checking) {
        return;
    }
    m_usersContent = std::move(usersContent);
    m_text = std::move(text);
    m_replacement = std::move(replacement);
    if (m_replacement) {
        // The serial lets noteServed count clients served this replacement as it was.
        m_offers.insert(m_replacement->serial());
    }
    // A new Replace's claims start from the one just made; reoffer adds later ones.
    m_claims = {Clipboard::shared().ownClaimSerial()};
    m_changeCount = changeCount;
    // The owner changes heard so far; ownerOffersOurReplacement looks only at owners after this
    // mark.
    m_ownerMark = Clipboard::shared().ownerChanges();
    m_tell = std::move(tell);
    m_readers = std::move(readers);
    moveTo(ReplacePhase::claimed, QStringLiteral("the replacement stands in the user's clipboard's place"));
    // This is installed after the move to claimed, so the first read is judged under claimed.
    serveByTheRules(m_replacement);
}

void OwedClipboard::sendKeys(quint64 number)
{
    if (isCurrent(number) && m_phase == ReplacePhase::claimed) {
        // The baseline is taken before the move, so only presses from the keys on count.
        watchPresses();
        moveTo(ReplacePhase::keysOut, QStringLiteral("the paste keys are out"));
    }
}

void OwedClipboard::setTarget(quint64 number, PasteTarget target)
{
    if (isCurrent(number)) {
        m_target = std::move(target);
    }
}

void OwedClipboard::holdElsewhere(quint64 number, bool pasteSeen)
{
    if (isCurrent(number) && (m_phase == ReplacePhase::keysOut || m_phase == ReplacePhase::pasteAwaited)) {
        moveTo(pasteSeen ? ReplacePhase::heldElsewherePasted : ReplacePhase::heldElsewhere,
               QStringLiteral("another program took the replacement over; the target may fetch it from there"));
    }
}

void OwedClipboard::awaitReadersPaste(quint64 number)
{
    if (!isCurrent(number) || (m_phase != ReplacePhase::keysOut && m_phase != ReplacePhase::restored)) {
        return;
    }
    // When targetReadsEveryClaim is already set (as after reoffer), the press baseline is kept
    // rather than reset.
    if (!m_readers.targetReadsEveryClaim) {
        // Others are served only until a press from now on.
        m_readers.targetReadsEveryClaim = true;
        watchPresses();
    }
    moveTo(ReplacePhase::pasteAwaited, QStringLiteral("the target reads every claim: its paste is awaited"));
}

void OwedClipboard::seePaste(quint64 number)
{
    if (isCurrent(number)
        && (m_phase == ReplacePhase::resultStays || m_phase == ReplacePhase::pasteAwaited
            || m_phase == ReplacePhase::keysOut)) {
        moveTo(ReplacePhase::pasteSeen, QStringLiteral("the target fetched its paste; the user's clipboard is owed "
                                                       "until its last fetch"));
    }
}

void OwedClipboard::leaveResult(quint64 number)
{
    if (isCurrent(number)
        && (m_phase == ReplacePhase::keysOut || m_phase == ReplacePhase::pasteAwaited
            || m_phase == ReplacePhase::restored)) {
        moveTo(ReplacePhase::resultStays, QStringLiteral("the user was told the result stays on the clipboard"));
        // Clearing the deadline means a quit no longer waits for a fetch.
        m_fetchUntil = QDeadlineTimer();
    }
}

QPointer<ServedMimeData> OwedClipboard::reoffer(quint64 number, QSet<unsigned long> targetClients)
{
    // Only a restored Replace can be offered again. On failure the phase stays restored and
    // nothing is recorded.
    if (!isCurrent(number) || m_phase != ReplacePhase::restored) {
        return nullptr;
    }
    Clipboard& clipboard = Clipboard::shared();
    const QPointer<ServedMimeData> offered = clipboard.writeTrackedText(m_text);
    if (!offered) {
        return nullptr;
    }
    offered->arm();
    m_readers.target = std::move(targetClients);
    // Set before serveByTheRules, so every read of the new claim is judged as reads for a target
    // that reads every claim.
    m_readers.targetReadsEveryClaim = true;
    m_replacement = offered;
    m_offers.insert(offered->serial());
    // Added rather than replaced, so reads of the earlier claim still count in noteRead.
    m_claims.insert(clipboard.ownClaimSerial());
    // clipboardHoldsOurClaim now refers to this new claim.
    m_changeCount = clipboard.changeCount();
    m_ownerMark = clipboard.ownerChanges();
    // Offered again as the keys offered it: presses count from now on.
    watchPresses();
    moveTo(ReplacePhase::pasteAwaited, QStringLiteral("the replacement is offered again to a target that reads every "
                                                      "claim"));
    serveByTheRules(offered);
    return offered;
}

void OwedClipboard::expectFetchUntil(quint64 number, QDeadlineTimer until)
{
    if (isCurrent(number)) {
        m_fetchUntil = until;
    }
}

QCoro::Task<bool> OwedClipboard::settle(quint64 number, ReplaceEnding ending)
{
    // Checked after every await, since the object may be destroyed while suspended.
    QPointer<OwedClipboard> self(this);
    // One settling at a time: a second waits for the first, then finds what it left.
    while (self && m_phase == ReplacePhase::settling) {
        // Each pass re-checks the phase, because a woken settler may find another that started
        // settling first.
        co_await qCoro(&m_settled, &quor::detail::SignalRelay::fired);
    }
    // A Replace begun while waiting makes this number stale, and nothing is done.
    if (!self || !isCurrent(number)) {
        co_return false;
    }
    const ReplacePhase from = m_phase;
    if (!isOwed()) {
        // Nothing to put back. Told that it stays, the result stays for a paste still to come.
        if (ending == ReplaceEnding::quit && from == ReplacePhase::resultStays) {
            leaveResultForQuit();
        }
        // After fetchWaitOver the phase is kept, so a followed Replace stays followed and keeps
        // its data.
        if (ending != ReplaceEnding::fetchWaitOver && ReplaceRules::isFollowed(from)) {
            moveTo(from == ReplacePhase::resultStays ? ReplacePhase::resultLeft : ReplacePhase::settled,
                   replaceEndingName(ending));
            forget();
        }
        co_return false;
    }
    moveTo(ReplacePhase::settling, replaceEndingName(ending));
    // However this ends, an error included, the next settling goes on.
    const auto settled = qScopeGuard([self] {
        if (self) {
            self->m_settled.fire();
        }
    });
    const ReplacePhase to = ReplaceRules::phaseAfterSettling(from, ending);
    bool back = false;
    if (to == ReplacePhase::resultLeft) {
        // The target may still paste: it gets the result, from us or from a program holding a copy.
        if (from != ReplacePhase::heldElsewhere) {
            leaveResultForQuit();
        }
    } else {
        back = co_await putBack(ending);
        if (!self) {
            co_return false;
        }
    }
    m_fetchUntil = QDeadlineTimer();
    const std::optional<SelectionReplaceOutcome> words =
        from == ReplacePhase::claimed ? std::nullopt : ReplaceRules::lastWords(from, ending);
    // Copied before forget clears m_tell.
    const std::function<void(SelectionReplaceOutcome)> tell = m_tell;
    // Restored without the content going back means another program's claim stands, so the phase
    // becomes settled instead. Example: from keysOut, when putBack returns false, the log reads
    // "keysOut -> settled".
    moveTo(to == ReplacePhase::restored && !back ? ReplacePhase::settled : to,
           back ? QStringLiteral("the user's clipboard is back")
                : to == ReplacePhase::resultLeft ? QStringLiteral("the result stays for a paste still to come")
                                                 : QStringLiteral("the clipboard holds another copy since, which stays"));
    if (!ReplaceRules::isFollowed(m_phase)) {
        forget();
    }
    // Told last: the Replace is settled whatever the words do.
    if (words && tell) {
        tell(*words);
    }
    co_return back;
}

QCoro::Task<bool> OwedClipboard::putBack(ReplaceEnding ending)
{
    // At a quit, while our claim holds and only the target was served the replacement as it was,
    // the same offer turns into the user's content for every reader from now on. The restore
    // stamps are the existing claim's.
    if (clipboardHoldsOurClaim() && ending == ReplaceEnding::quit && m_replacement && !replacementReachedOthers()) {
        // Whatever the rules say from now on, as the Replace is forgotten.
        m_replacement->serveInsteadWhen([] { return true; }, m_usersContent);
        m_restoreClaim = Clipboard::shared().ownClaimSerial();
        m_restoreChangeCount = Clipboard::shared().changeCount();
        co_return true;
    }
    if (clipboardHoldsOurClaim()) {
        payBack();
        co_return true;
    }
    // Another owner holds the clipboard: the user's content goes back only over a copy of the
    // replacement that the owner took.
    co_return co_await putBackOverTakersCopy();
}

void OwedClipboard::leaveResultForQuit()
{
    // With no text there is nothing to leave, and a clipboard another program owns is never
    // claimed over.
    if (!clipboardHoldsOurClaim() || m_text.isEmpty()) {
        return;
    }
    // A claim of its own: a manager keeping every claim copies it, and a paste the target makes once we
    // are gone comes from that copy. Served whole to everyone, as the result it is.
    Clipboard::shared().write(textContent(m_text));
}

QSet<unsigned long> OwedClipboard::otherReaders() const
{
    QSet<unsigned long> others = m_readersOfClaims;
    // The target's own clients are removed, even when they read a claim.
    for (const unsigned long client : m_target.clients) {
        others.remove(client);
    }
    return others;
}

bool OwedClipboard::clipboardHoldsOurClaim() const
{
    // Any change after our latest claim, a write of our own included, makes this false. For
    // example, after payBack it returns false.
    return Clipboard::shared().changeCount() == m_changeCount;
}

void OwedClipboard::payBack()
{
    Clipboard& clipboard = Clipboard::shared();
    // Empty user content clears the clipboard rather than writing an empty claim.
    if (m_usersContent.isEmpty()) {
        clipboard.clear();
    } else {
        clipboard.write(m_usersContent);
    }
    m_restoreClaim = clipboard.ownClaimSerial();
    m_restoreChangeCount = clipboard.changeCount();
}

void OwedClipboard::noteRead(quint64 claim, unsigned long requestor)
{
    // Reads by this process (requestor 0), reads of other claims, and reads with no Replace under
    // way are not recorded.
    if (!m_claims.contains(claim) || requestor == 0 || m_phase == ReplacePhase::untouched) {
        return;
    }
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        const unsigned long client = connection->resourceBase(requestor);
        m_readersOfClaims.insert(client);
        // This is overwritten on each read, so the count at the client's latest read is the one
        // compared at an owner change.
        m_pressesAtRead.insert(client, m_presses.presses());
    }
}

void OwedClipboard::noteServed(quint64 content, unsigned long requestor, bool instead)
{
    // A read served the user's content instead is not a read of the replacement, so it is not
    // recorded.
    if (instead || requestor == 0 || !m_offers.contains(content)) {
        return;
    }
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        m_replacementReaders.insert(connection->resourceBase(requestor));
    }
}

void OwedClipboard::noteOwnerChange()
{
    m_pressesAtOwnerChange = m_presses.presses();
}

bool OwedClipboard::replacementReachedOthers() const
{
    // A client listed in either the pasted-into target or the readers' target set does not count.
    return std::any_of(m_replacementReaders.cbegin(), m_replacementReaders.cend(), [this](unsigned long client) {
        return !m_target.clients.contains(client) && !m_readers.target.contains(client);
    });
}

ReplaceReader OwedClipboard::readerOf(unsigned long client) const
{
    // This process reading its own content: a widget of the target, or the user's paste into one.
    if (client == 0) {
        return m_target.isThisApplication ? ReplaceReader::target : ReplaceReader::other;
    }
    if (m_readers.target.contains(client)) {
        return ReplaceReader::target;
    }
    if (m_claimsWhatItReads && m_claimsWhatItReads(client)) {
        return ReplaceReader::claimer;
    }
    if (m_readers.managers.contains(client)) {
        return ReplaceReader::manager;
    }
    return m_readers.claimReaders.contains(client) ? ReplaceReader::claimReader : ReplaceReader::other;
}

bool OwedClipboard::pressedSinceKeys()
{
    // When nothing is watched, this stays false whatever the press count.
    const bool pressed = m_presses.isWatching() && m_presses.presses() != m_pressBaseline;
    if (pressed && ReplaceRules::settlesAtPress(m_phase, m_readers.targetReadsEveryClaim)) {
        // The press may have been taken in here, where the notifier no longer tells of it.
        QTimer::singleShot(0, this, &OwedClipboard::onPress);
    }
    return pressed;
}

void OwedClipboard::serveByTheRules(const QPointer<ServedMimeData>& offer)
{
    if (!offer) {
        return;
    }
    // Asked for each read as it is served; a paste the user asks for with a press gets their own
    // content even where the toolkit serves it before the press has been heard here. Once this Replace
    // is over, its offer is the result that stays.
    offer->serveInsteadWhen(
        [self = QPointer<OwedClipboard>(this), number = m_number] {
            return self && self->m_number == number
                   && self->servedTo(self->readerOf(clientServedNow())) == ReplaceServed::usersContent;
        },
        m_usersContent);
}

void OwedClipboard::watchPresses()
{
    m_presses.watch();
    // The baseline is taken after watch starts, so presses before this call never count.
    m_pressBaseline = m_presses.presses();
}

void OwedClipboard::onPress()
{
    // No signal while settling, and none for a phase that does not settle at a press.
    if (isOwed() && m_phase != ReplacePhase::settling
        && ReplaceRules::settlesAtPress(m_phase, m_readers.targetReadsEveryClaim) && m_presses.isWatching()
        && m_presses.presses() != m_pressBaseline) {
        emit userMovedOn();
    }
}

void OwedClipboard::forget()
{
    // Unwatching stops presses counting until the next watchPresses.
    m_presses.unwatch();
    m_usersContent = {};
    m_replacement.clear();
    m_claims.clear();
    m_readersOfClaims.clear();
    m_offers.clear();
    m_replacementReaders.clear();
    m_pressesAtRead.clear();
    m_target = {};
    m_tell = {};
    m_fetchUntil = QDeadlineTimer();
    // m_text and m_readers stay: a result left on the clipboard is still served as the rules say.
}
