#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/System/QuorPermissionCenter.h"
#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorPrimarySelection.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/Workspace/QuorWindowPing.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using quor::platform::Clipboard;
using quor::platform::EditingCommand;
using quor::platform::KeyDelivery::Result;
using quor::platform::SelectionTooLargeError;
namespace KeyTarget = quor::platform::KeyTarget;
namespace WindowPing = quor::platform::WindowPing;

// The reading half of the watcher: the selection from PRIMARY, or through a copy whose clipboard
// change is read and then undone.

QCoro::Task<std::optional<QString>> SelectionWatcherService::captureSelectedText(bool allowClipboardFallback,
                                                                                 QuorCancellationToken token)
{
    QPointer<SelectionWatcherService> self(this);
    // X11 has no accessibility tree to ask for the focused element: its selection is PRIMARY,
    // which password fields never publish, and the element's role is unknown.
    const std::optional<QString> role;
    const std::optional<QString> subrole;
    std::optional<QString> selected = co_await m_primary->readFreshText();
    if (!self) {
        co_return std::nullopt;
    }
    if (selected && !selected->trimmed().isEmpty()) {
        co_return selected;
    }
    // A busy program may not have taken the gesture in yet: the selection it publishes comes once it
    // has. Copy keys meanwhile would copy late, and be undone.
    QFuture<WindowPing::Answer> asking = QtConcurrent::run(&m_windowQueries, [token] {
        return WindowPing::ask(KeyTarget::currentWindows().focusedTopLevel, catchUpLimit, token);
    });
    const WindowPing::Answer caughtUp = co_await asking;
    if (!self) {
        co_return std::nullopt;
    }
    if (caughtUp == WindowPing::Answer::none) {
        logRefusal(QStringLiteral("No selection read: its program did not take the gesture in within %1 ms")
                       .arg(catchUpLimit.count()));
        co_return std::nullopt;
    }
    if (caughtUp == WindowPing::Answer::answered) {
        selected = co_await m_primary->readFreshText();
        if (!self) {
            co_return std::nullopt;
        }
        if (selected && !selected->trimmed().isEmpty()) {
            co_return selected;
        }
    }
    if (!allowClipboardFallback || token.isCancelled() || m_quit != QuitProgress::running || m_isCapturingFallback
        || m_owed->isBusy() || shouldSkipFallback(role, subrole) || !QuorPermissionCenter::isAccessibilityGranted(false)) {
        co_return std::nullopt;
    }
    co_return co_await captureViaClipboardFallback(token);
}

QCoro::Task<std::optional<QString>> SelectionWatcherService::captureViaClipboardFallback(QuorCancellationToken token)
{
    QPointer<SelectionWatcherService> self(this);
    const std::optional<ChosenKeys> copyKeys = co_await commandChord(copyVirtualKey);
    // Another copy or a replacement may have begun while the window was looked at.
    if (!self || !copyKeys || m_isCapturingFallback || m_owed->isBusy() || token.isCancelled()) {
        co_return std::nullopt;
    }
    m_isCapturingFallback = true;
    ++m_clipboardWorkStarts;
    // The process the copy keys go to, whose work the wait for its copy follows.
    QFuture<std::optional<qint64>> copierAsked =
        QtConcurrent::run(&m_windowQueries, [windows = copyKeys->windows, own = copyKeys->intoThisApplication] {
            const PasteTarget target = PasteFacts::targetOf(windows, own);
            return target.process ? std::optional<qint64>(target.process->pid) : std::nullopt;
        });
    endFollow();
    // What a replacement still owes goes back before the user's clipboard is read: the snapshot
    // would otherwise take our own offer for the user's. So is an earlier copy that landed late.
    co_await m_owed->settle(m_owed->current(), ReplaceEnding::otherWork);
    if (!self) {
        co_return std::nullopt;
    }
    co_await awaitLandedLateCopyUndone();
    if (!self) {
        co_return std::nullopt;
    }
    Clipboard& pasteboard = Clipboard::shared();
    const qint64 changeCount = pasteboard.changeCount();
    // While an earlier copy is still awaited the clipboard is unchanged, so this snapshot is the
    // user's content too. That copy's guard keeps watching until these keys are out: should they
    // never go out, a late landing of the earlier copy is still undone.
    m_captureReads.append(token);
    const ClipboardSnapshot snapshot = co_await snapshotPasteboard(pasteboard, token);
    if (!self) {
        co_return std::nullopt;
    }
    m_captureReads.removeOne(token);
    // A clipboard that could not be read whole, or changed while it was read, could not be put back
    // as it was: the copy is not worth the user's content.
    if (!snapshot.isComplete() || pasteboard.changeCount() != changeCount || token.isCancelled()) {
        finishClipboardWork();
        co_return std::nullopt;
    }
    // From the keys on, a change is this copy's until it has finished; an earlier copy's guard holds
    // still meanwhile and watches again afterwards. The snapshot may have taken its owner seconds:
    // the window is looked at again with the keys.
    const std::optional<qint64> copier = co_await copierAsked;
    if (!self) {
        co_return std::nullopt;
    }
    holdLateCopyGuard();
    const quint64 ownersBefore = pasteboard.ownerChanges();
    const Result posted = co_await deliverKeys(*copyKeys, token);
    if (!self) {
        co_return std::nullopt;
    }
    if (posted != Result::posted) {
        // Nothing changed the clipboard, so there is nothing to put back; a change meanwhile was the
        // earlier copy's.
        resumeLateCopyGuard(false);
        finishClipboardWork();
        co_return std::nullopt;
    }
    // Taken as it lands: a program that copies a moment later must not come first.
    const bool changed = co_await awaitClipboardChange(changeCount, copyWait, copier, token);
    if (!self) {
        co_return std::nullopt;
    }
    const CopyTarget copyTarget{copyKeys->windows, copyKeys->intoThisApplication};
    if (!changed) {
        // Not copied in time; should the copy still land, it must not stay over the user's
        // clipboard.
        guardLateCopy(changeCount, snapshot.items, copyTarget);
        finishClipboardWork();
        co_return std::nullopt;
    }
    // Only a copy made where the keys went is the selection; one another program made meanwhile
    // stays, and nothing goes back over it.
    const std::optional<LandedCopy> copy = co_await takeLandedCopy(copyTarget, ownersBefore);
    if (!self) {
        co_return std::nullopt;
    }
    if (!copy) {
        dropLateCopyGuard();
        finishClipboardWork();
        co_return std::nullopt;
    }
    if (copy->restore) {
        // Named rather than made inside the co_await, which GCC 12 cannot compile correctly.
        const quor::platform::ClipboardContent users =
            snapshot.items.isEmpty() ? quor::platform::ClipboardContent() : snapshot.items.first().content;
        co_await putBackOverTheTargetsCopy(users, ownersBefore);
        if (!self) {
            co_return std::nullopt;
        }
    }
    resumeLateCopyGuard(true);
    finishClipboardWork();
    if (copy->tooLarge) {
        // What was copied is the selection.
        throw SelectionTooLargeError(SelectionTooLargeError::Source::selection, Clipboard::maximumTextBytes);
    }
    co_return copy->text;
}

QCoro::Task<bool> SelectionWatcherService::changeIsTheCopy(CopyTarget target)
{
    QPointer<SelectionWatcherService> self(this);
    // Named rather than braced inside the co_await, which GCC 12 cannot compile.
    QList<CopyTarget> targets{target};
    const PasteFacts::Owner owner = co_await clipboardOwner(std::move(targets));
    if (!self) {
        co_return false;
    }
    const auto logger = QuorAppLogger::shared(QStringLiteral("QuorZub"));
    switch (owner) {
    case PasteFacts::Owner::target: co_return true;
    case PasteFacts::Owner::another:
        logger->info(QStringLiteral("Another program copied while the selection's copy was awaited; its copy stays "
                                    "and is not taken for the selection"),
                     QStringLiteral("watcher"));
        co_return false;
    case PasteFacts::Owner::unknown: break;
    }
    logger->info(QStringLiteral("The clipboard changed while the selection's copy was awaited, and the X server does "
                                "not tell whose it is (no X-Resource): taken for that copy"),
                 QStringLiteral("watcher"));
    co_return true;
}

