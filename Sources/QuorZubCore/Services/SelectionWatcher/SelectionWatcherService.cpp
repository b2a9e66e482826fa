/*
 * Watches global mouse gestures, waits for the selection to settle, and hands the selected text
 * (trimmed, with its margins) to the caller unless the frontmost application is excluded. Besides
 * capture, it picks and sends copy or paste key chords to the focused window and takes and puts
 * back clipboard snapshots. X queries, key posting and reads of /proc run on `m_windowQueries`, a
 * pool of one thread, so they run one at a time off the caller's thread. Reads of our own
 * clipboard claims go into `m_readLog`, and keepers seen by `m_owed` are remembered in
 * `m_knownKeepers`. Every piece of clipboard work holds a `ClipboardWorkLease`, which ends any
 * follow first and wakes waiters in `awaitClipboardWorkWhile` when it ends.
 */
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/System/QuorPermissionCenter.h"
#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorKit/Utilities/QuorBundle.h"
#include "QuorPlatform/Core/QuorError.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/MouseMonitor/QuorGlobalMouseMonitor.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorPrimarySelection.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/Workspace/QuorWindowPing.h"
#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineF>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

using quor::platform::Clipboard;
using quor::platform::EditingCommand;
using quor::platform::GlobalMouseMonitor;
using quor::platform::KeyDelivery::Result;
namespace WindowPing = quor::platform::WindowPing;
using quor::platform::MouseButtonEvent;
using quor::platform::PrimarySelection;
using quor::platform::SelectionTooLargeError;
using quor::platform::WindowApplication;
namespace EditingChords = quor::platform::EditingChords;
namespace KeyDelivery = quor::platform::KeyDelivery;
namespace KeyTarget = quor::platform::KeyTarget;
namespace X11Workspace = quor::platform::X11Workspace;

namespace {
// X reports device pixels; Qt's global coordinates are device-independent.
QPointF logicalPoint(QPointF devicePoint)
{
    // The screen is asked for only in a GUI application; a core-only one uses a ratio of 1. The
    // primary screen's ratio is used for every point: at ratio 2, device point (300, 200) becomes
    // (150, 100).
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    // A ratio of zero or below leaves the point as X gave it, rather than dividing by it.
    return ratio > 0 ? devicePoint / ratio : devicePoint;
}

// Whether the keys would reach a window of this process. Only windows that exist natively are
// asked: winId() would create the others.
bool isOwnWindow(const KeyTarget::Windows& windows)
{
    // Without a GUI application there are no windows of ours, so no key target can be one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QWindowList ours = QGuiApplication::allWindows();
    return std::any_of(ours.cbegin(), ours.cend(), [&windows](const QWindow* window) {
        // A window with no platform handle has no native window yet, and calling winId() on it
        // would create one.
        if (window->handle() == nullptr) {
            return false;
        }
        const WId id = window->winId();
        // Either the focus window or its top-level counts as ours; an id of 0 never matches.
        return id != 0 && (id == windows.focus || id == windows.focusedTopLevel);
    });
}

GlobalMouseMonitor::Options clickOptions()
{
    // Outside a GUI application the monitor keeps its default click options.
    GlobalMouseMonitor::Options options;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        // Taken from the platform's style hints, so the monitor counts double clicks with the same
        // interval and distance as Qt does.
        options.doubleClickIntervalMs = hints->mouseDoubleClickInterval();
        options.doubleClickRadius = hints->mouseDoubleClickDistance();
    }
    return options;
}
} // namespace

SelectionWatcherService::SelectionWatcherService(QObject* parent)
    : QObject(parent), m_primary(new PrimarySelection(this))
{
    // One thread, so that worker queries never overlap.
    m_windowQueries.setMaxThreadCount(1);
    // The atoms are looked up only when this thread has an X connection; otherwise the read log
    // gets no protocol targets. These are ICCCM selection targets, and TARGETS and SAVE_TARGETS
    // are also passed on their own.
    if (quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread()) {
        QSet<unsigned long> protocol;
        for (const char* name : {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
                                 "INSERT_PROPERTY", "PIXMAP", "BITMAP", "DRAWABLE", "COLORMAP"}) {
            protocol.insert(connection->atom(name));
        }
        m_readLog.setProtocolTargets(std::move(protocol), connection->atom("TARGETS"),
                                     connection->atom("SAVE_TARGETS"));
    }
    // A negative timeout means the one worker thread never expires, so it is not rebuilt between
    // queries.
    m_windowQueries.setExpiryTimeout(-1);
    // Ownership is followed from the start, so even the first capture knows whether PRIMARY is
    // current; the clipboard's change count starts here too.
    m_primary->start();
    // Direct, so that a late copy's landing is told apart from a later copy's change as it comes.
    connect(&Clipboard::shared(), &Clipboard::changed, this, &SelectionWatcherService::noteClipboardChange);
    // Each request for one of our own claims is logged under the requestor's resource base rather
    // than its window id, together with the target it asked for. Without an X connection on this
    // thread the request goes unlogged.
    connect(&Clipboard::shared(), &Clipboard::ownClaimRequested, this,
            [this](quint64 claim, unsigned long requestor, unsigned long target) {
                if (const quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread()) {
                    m_readLog.note(claim, connection->resourceBase(requestor), target);
                }
            });
    connect(&Clipboard::shared(), &Clipboard::ownContentRead, this, &SelectionWatcherService::noteOwnContentRead);
    // The owed clipboard shares the worker pool. It gets two checks: whether a client is a keeper
    // for a set of claims, and whether it is already in `m_knownKeepers`.
    m_owed = std::make_unique<OwedClipboard>(
        m_windowQueries,
        [this](unsigned long client, const QSet<quint64>& claims) { return isKnownKeeper(client, claims); },
        [this](unsigned long client) { return m_knownKeepers.contains(client); });
    connect(m_owed.get(), &OwedClipboard::keeperSeen, this, [this](const PasteReader& keeper) {
        // A few at most run at once.
        if (m_knownKeepers.size() >= 16 && !m_knownKeepers.contains(keeper.client)) {
            m_knownKeepers.erase(m_knownKeepers.begin());
        }
        m_knownKeepers.insert(keeper.client, keeper);
        // The read log is told the keeper's client is a reader.
        m_readLog.markReader(keeper.client);
    });
    // Once the user has moved on, the follow stops before the press is settled.
    connect(m_owed.get(), &OwedClipboard::userMovedOn, this, [this] {
        endFollow();
        settleAfterPress(QPointer<SelectionWatcherService>(this));
    });
    // Connected only when an application object exists; without one, quitting runs no settling
    // here.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &SelectionWatcherService::settleBeforeQuit);
    }
}

SelectionWatcherService::~SelectionWatcherService()
{
    // Also cancels any capture still waiting, so no callback runs for a destroyed service.
    stopMonitoring();
}

QCoro::Task<> SelectionWatcherService::sleepIgnoringCancellation(std::chrono::milliseconds duration,
                                                                 QuorCancellationToken token)
{
    // quorSleep throws on cancellation. Swallowing it ends the pause early and leaves the token
    // for the caller to check, as runCapture does right after.
    try {
        co_await quorSleep(duration, token);
    } catch (const QuorCancelledError&) {
        // Every wait here is a pause, not a deadline: an interrupted one simply ends.
    }
}

// Starting and stopping ---------------------------------------------------------------------------

void SelectionWatcherService::startMonitoring(ExcludedBundleIDsProvider excludedBundleIDs,
                                              LocationFilter shouldIgnoreLocation, SelectionHandler onSelection,
                                              FailureHandler onFailure)
{
    // Any earlier monitor and pending capture are torn down first, so only one monitor feeds
    // events.
    stopMonitoring();
    m_isMonitoring = true;
    // The callbacks are copied into the event lambda, which keeps them for the monitor's lifetime.
    auto monitor = std::make_unique<GlobalMouseMonitor>();
    const Callbacks callbacks{std::move(excludedBundleIDs), std::move(shouldIgnoreLocation), std::move(onSelection),
                              std::move(onFailure)};
    connect(monitor.get(), &GlobalMouseMonitor::buttonEvent, this, [this, callbacks](const MouseButtonEvent& event) {
        MouseEventType type = MouseEventType::other;
        // Only button 1 becomes a left down or up; every other button is passed on as `other`,
        // click count included.
        if (event.button == 1) {
            type = event.kind == MouseButtonEvent::Kind::press ? MouseEventType::leftMouseDown
                                                               : MouseEventType::leftMouseUp;
        }
        handleGlobalMouseEvent(type, event.clickCount, event.timestampSeconds(), logicalPoint(event.position),
                               callbacks);
    });
    // The monitor is kept only if it starts. On failure it is destroyed here and no events arrive,
    // even though `m_isMonitoring` was set.
    if (monitor->start(clickOptions())) {
        m_mouseMonitor = std::move(monitor);
    }
}

void SelectionWatcherService::stopMonitoring()
{
    // A capture task still running sees a different generation when it ends, so it leaves a newer
    // pending capture in place (see runCapture's last step).
    ++m_captureGeneration;
    cancelPendingCapture();
    m_mouseMonitor.reset();
    // Forgets the last mouse-down point, so a later release is not paired with a press from before
    // the stop.
    m_clicks.mouseDownScreenPoint.reset();
    m_isMonitoring = false;
}

// Gestures ----------------------------------------------------------------------------------------

QCoro::Task<> SelectionWatcherService::runCapture(QPointer<SelectionWatcherService> self, qint64 generation,
                                                  Callbacks callbacks, QPointF point, QuorCancellationToken token)
{
    // A cancelled wait returns early instead of throwing; the token is checked again below before
    // anything is read.
    co_await sleepIgnoringCancellation(settleDelay, token);
    // The service may have been destroyed during the wait.
    if (!self) {
        co_return;
    }
    // With no provider, nothing is excluded.
    const QSet<QString> excluded = callbacks.excludedBundleIDs ? callbacks.excludedBundleIDs() : QSet<QString>{};
    // The frontmost application is asked again: the user may have switched during the wait.
    if (!token.isCancelled() && !self->isFrontmostAppExcluded(excluded)) {
        std::optional<QString> text;
        std::optional<SelectionTooLargeError> tooLarge;
        try {
            text = co_await self->captureSelectedText(true, token);
        } catch (const SelectionTooLargeError& error) {
            tooLarge = error;
        }
        if (tooLarge && !token.isCancelled() && callbacks.onFailure) {
            callbacks.onFailure(*tooLarge);
        }
        if (text && !token.isCancelled()) {
            // The caller gets the trimmed text and the margins of the untrimmed one. For "  hi\n"
            // that is "hi" with leading "  " and trailing "\n". A text that trims to nothing, or
            // no text at all, calls nothing.
            const QString trimmed = text->trimmed();
            if (!trimmed.isEmpty() && callbacks.onSelection) {
                callbacks.onSelection(trimmed, point, SelectionMargins::of(*text));
            }
        }
    }
    // Only the capture still matching the current generation clears the pending task; a capture
    // from before a stop or restart leaves it alone.
    if (self && self->m_captureGeneration == generation) {
        self->m_pendingCaptureTask.reset();
    }
}

// Exclusion ---------------------------------------------------------------------------------------

std::optional<QString> SelectionWatcherService::ownBundleIDLowercased()
{
    // Worked out once per process. An empty identifier gives nullopt, so our own windows are then
    // not excluded by this rule.
    static const std::optional<QString> own = [] {
        const QString identifier = QuorBundle::main().bundleIdentifier();
        return identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier.toLower());
    }();
    return own;
}

bool SelectionWatcherService::isBundleIDExcluded(const std::optional<QString>& bundleID,
                                                 const std::optional<QString>& ownBundleID,
                                                 const QSet<QString>& excludedBundleIDs)
{
    // An application with no identifier, or an empty one, is never excluded.
    if (!bundleID || bundleID->isEmpty()) {
        return false;
    }
    const QString lowered = bundleID->toLower();
    if (ownBundleID && lowered == ownBundleID->toLower()) {
        return true;
    }
    // Compared with the lowercased identifier, so `productBundleID` matches only if it is itself
    // all lower case.
    if (lowered == productBundleID) {
        return true;
    }
    // A quick look-up that finds members stored in lower case; the loop below also catches members
    // stored in any other case.
    if (excludedBundleIDs.contains(lowered)) {
        return true;
    }
    for (const QString& member : excludedBundleIDs) {
        if (member.compare(*bundleID, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<QString> SelectionWatcherService::frontmostBundleID() const
{
    const std::optional<WindowApplication> frontmost = X11Workspace::frontmostApplication();
    if (!frontmost) {
        return std::nullopt;
    }
    // Our own windows carry whatever class the toolkit gave them; the process says who they are.
    if (frontmost->processIdentifier == QCoreApplication::applicationPid()) {
        return QuorBundle::main().bundleIdentifier();
    }
    const QString identifier = frontmost->bundleIdentifier();
    return identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier);
}

bool SelectionWatcherService::isFrontmostAppExcluded(const QSet<QString>& excludedBundleIDs) const
{
    return isBundleIDExcluded(frontmostBundleID(), ownBundleIDLowercased(), excludedBundleIDs);
}

const QSet<QString>& SelectionWatcherService::blockedFallbackAXRoles()
{
    static const QSet<QString> roles{
        QStringLiteral("AXSecureTextField"), QStringLiteral("AXSlider"),       QStringLiteral("AXScrollBar"),
        QStringLiteral("AXSplitter"),        QStringLiteral("AXButton"),       QStringLiteral("AXCheckBox"),
        QStringLiteral("AXRadioButton"),     QStringLiteral("AXPopUpButton"),  QStringLiteral("AXMenuButton"),
        QStringLiteral("AXToolbar"),
    };
    return roles;
}

bool SelectionWatcherService::shouldSkipFallback(const std::optional<QString>& role,
                                                 const std::optional<QString>& subrole)
{
    // A secure text field as subrole skips the fallback whatever the role.
    if (subrole == QStringLiteral("AXSecureTextField")) {
        return true;
    }
    // With no role, and no secure subrole, the fallback goes ahead.
    return role && blockedFallbackAXRoles().contains(*role);
}

QCoro::Task<bool> SelectionWatcherService::awaitClipboardWorkWhile(std::function<bool()> busy,
                                                                   std::chrono::milliseconds limit)
{
    QPointer<SelectionWatcherService> self(this);
    QElapsedTimer waited;
    waited.start();
    // Returns true once `busy()` turns false, false when `limit` runs out first, and false if the
    // service is destroyed while waiting. Each round waits only for the time left: with a 500 ms
    // limit and 320 ms gone, at most 180 ms.
    while (self && busy()) {
        const auto left = limit - std::chrono::milliseconds(waited.elapsed());
        if (left.count() <= 0) {
            co_return false;
        }
        // The relay and timer are made fresh each round, so their connections end with the round.
        // `busy()` is asked again after every wake: a finished piece of work, the end of a replace
        // call, or the deadline.
        quor::detail::SignalRelay relay;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &relay, &quor::detail::SignalRelay::fire);
        QObject::connect(self.data(), &SelectionWatcherService::clipboardWorkFinished, &relay,
                         &quor::detail::SignalRelay::fire);
        QObject::connect(&self->m_replaceCallEnded, &quor::detail::SignalRelay::fired, &relay,
                         &quor::detail::SignalRelay::fire);
        deadline.start(left);
        co_await qCoro(&relay, &quor::detail::SignalRelay::fired);
    }
    co_return static_cast<bool>(self);
}

SelectionWatcherService::ClipboardWorkLease::ClipboardWorkLease(SelectionWatcherService& service) : m_service(&service)
{
    // Any follow ends before new clipboard work begins, and the start count goes up.
    service.endFollow();
    ++service.m_clipboardWorkStarts;
}

SelectionWatcherService::ClipboardWorkLease::~ClipboardWorkLease()
{
    // Only a lease still holding its service does anything. If it was given a number, that debt is
    // ended as unclaimed before the work is marked finished.
    if (m_service) {
        if (m_number) {
            m_service->m_owed->endUnclaimed(*m_number);
        }
        m_service->finishClipboardWork();
    }
}

void SelectionWatcherService::finishClipboardWork()
{
    m_isCapturingFallback = false;
    // The fallback flag is cleared before the signal, so a waiter woken by it sees clipboard work
    // as over.
    emit clipboardWorkFinished();
}

// Keys and clipboard ------------------------------------------------------------------------------

QCoro::Task<std::optional<SelectionWatcherService::ChosenKeys>> SelectionWatcherService::commandChord(int virtualKey)
{
    QPointer<SelectionWatcherService> self(this);
    // Any key other than `pasteVirtualKey` is treated as copy.
    const EditingCommand command = virtualKey == pasteVirtualKey ? EditingCommand::paste : EditingCommand::copy;
    // Keys go to the input focus; a terminal anywhere in the picture decides the chord. Asking the
    // X server and reading /proc and desktop entries is left to the worker, on its own connection.
    const KeyTarget::Target target = co_await QtConcurrent::run(&m_windowQueries, &KeyTarget::focusedTarget);
    if (!self) {
        co_return std::nullopt;
    }
    // When no chord suits the target's traits, the refusal is logged with the reason. The window
    // class is shown joined with '/', or as "an unnamed window".
    const EditingChords::Choice choice = EditingChords::choose(command, target.traits);
    if (choice.chord) {
        // isOwnWindow runs here on the service's thread, since it walks Qt's windows.
        co_return ChosenKeys{command, *choice.chord, target.windows, isOwnWindow(target.windows)};
    }
    logRefusal(QStringLiteral("No %1 keys sent to %2: %3")
                   .arg(command == EditingCommand::copy ? QStringLiteral("copy") : QStringLiteral("paste"),
                        target.traits.windowClass.isEmpty() ? QStringLiteral("an unnamed window")
                                                            : target.traits.windowClass.join(QLatin1Char('/')),
                        choice.reason));
    co_return std::nullopt;
}

QCoro::Task<Result> SelectionWatcherService::deliverKeys(ChosenKeys keys, QuorCancellationToken token,
                                                        std::shared_ptr<UserPresses> presses)
{
    QPointer<SelectionWatcherService> self(this);
    // Named rather than made inside the co_await: GCC 12 destroyed a temporary lambda's copies there
    // twice.
    QFuture<Result> posting = QtConcurrent::run(&m_windowQueries, [chord = keys.chord, windows = keys.windows, token,
                                                                   presses] {
        // Asked right before the keys.
        const auto userKeyPressed = [presses] { return presses && presses->keysSinceStart().value_or(0) > 0; };
        const Result result = KeyDelivery::post(chord, windows, token, userKeyPressed);
        // Presses are counted only from after our keys are posted, so our own chord is not taken
        // for the user's.
        if (presses && result == Result::posted) {
            // Posted and synced: the watch does not see our own keys.
            presses->start();
        }
        return result;
    });
    const Result result = co_await posting;
    // Only a delivery that did not post is logged, and only while the service still exists.
    if (result != Result::posted && self) {
        self->logUndelivered(keys.command, result);
    }
    co_return result;
}

void SelectionWatcherService::logUndelivered(EditingCommand command, Result result)
{
    logRefusal(QStringLiteral("No %1 keys sent: %2")
                   .arg(command == EditingCommand::copy ? QStringLiteral("copy") : QStringLiteral("paste"),
                        KeyDelivery::reason(result)));
}

void SelectionWatcherService::logRefusal(const QString& refusal)
{
    // A refusal equal to the last one is not logged again, so a repeated refusal appears once
    // until a different one comes.
    if (refusal != m_lastChordRefusal) {
        m_lastChordRefusal = refusal;
        QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(refusal, QStringLiteral("watcher"));
    }
}

QCoro::Task<SelectionWatcherService::ClipboardSnapshot> SelectionWatcherService::snapshotPasteboard(Clipboard& pasteboard,
                                                                                                 QuorCancellationToken token)
{
    // The read is timed so that a complete but slow read is logged as well as an incomplete one.
    QElapsedTimer took;
    took.start();
    const quor::platform::SelectionContentRead read = co_await pasteboard.content(std::move(token));
    ClipboardSnapshot snapshot;
    snapshot.shortfall = read.shortfall;
    // X offers one item with many formats.
    if (!read.content.isEmpty()) {
        snapshot.items.append(PasteboardItemSnapshot{read.content});
    }
    if (!snapshot.isComplete() || took.elapsed() >= Clipboard::contentSilenceLimit.count()) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->info(QStringLiteral("Clipboard read %1 in %2 ms (%3 formats)")
                       .arg(quor::platform::SelectionContentRead::describe(read.shortfall))
                       .arg(took.elapsed())
                       .arg(read.content.formats.size()),
                   QStringLiteral("watcher"));
    }
    co_return snapshot;
}

void SelectionWatcherService::restorePasteboard(Clipboard& pasteboard, const QList<PasteboardItemSnapshot>& snapshots)
{
    // X offers one item; a second would have no place of its own.
    if (snapshots.isEmpty() || snapshots.first().content.isEmpty()) {
        pasteboard.clear();
        return;
    }
    pasteboard.write(snapshots.first().content);
}
