/*
 * Turns global mouse presses and releases into capture tasks, and calls off replacements once the
 * user acts again. A left press calls off replacements, records where and when it happened, and
 * cancels any pending capture. A release is judged by releaseQualifies against that press state. A
 * qualifying release starts a new capture task tagged with a fresh m_captureGeneration. Presses
 * that come before a replacement knows the server time are queued on its call and judged in
 * noteReplaceStart.
 */
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

// How the mouse's presses and releases become captures, and call off replacements the user has
// moved on from.

bool SelectionWatcherService::releaseQualifies(ClickState& state, int clickCount, double timestamp, QPointF point)
{
    // Taking the press point clears it, so a release with no press recorded since the previous one
    // can never count as a drag.
    const std::optional<QPointF> downPoint = std::exchange(state.mouseDownScreenPoint, std::nullopt);
    const bool isDrag = downPoint && QLineF(*downPoint, point).length() > dragDistance
                        && timestamp - state.mouseDownTimestamp < dragMaximumDuration;
    // A multi-click qualifies at once, and the release is still recorded so that the next gap is
    // measured from it.
    if (clickCount > 1) {
        state.lastMouseUpTimestamp = timestamp;
        state.lastMouseUpPoint = point;
        return true;
    }
    const double gap = timestamp - state.lastMouseUpTimestamp;
    // A second single click that follows the last release within the gap window qualifies when it
    // lands within clickRadius of that release.
    if (gap > clickGapMinimum && gap < clickGapMaximum) {
        const double distance = QLineF(state.lastMouseUpPoint, point).length();
        state.lastMouseUpTimestamp = timestamp;
        state.lastMouseUpPoint = point;
        return isDrag || distance < clickRadius;
    }
    state.lastMouseUpTimestamp = timestamp;
    state.lastMouseUpPoint = point;
    return isDrag;
}

void SelectionWatcherService::handleGlobalMouseEvent(MouseEventType type, int clickCount, double timestamp,
                                                     QPointF screenLocation, const Callbacks& callbacks)
{
    if (type == MouseEventType::other) {
        return;
    }
    if (callbacks.shouldIgnoreLocation && callbacks.shouldIgnoreLocation(screenLocation)) {
        return;
    }
    if (type == MouseEventType::leftMouseDown) {
        // The user has moved on: a replacement whose keys are not out yet would land elsewhere.
        callOffReplaces(timestamp);
        m_clicks.mouseDownScreenPoint = screenLocation;
        m_clicks.mouseDownTimestamp = timestamp;
        if (m_pendingCaptureTask) {
            // The generation is bumped as well as cancelling the task, so a capture still holding
            // the old generation no longer matches.
            ++m_captureGeneration;
            cancelPendingCapture();
        }
        return;
    }
    if (!releaseQualifies(m_clicks, clickCount, timestamp, screenLocation)) {
        return;
    }
    callOffReplaces(timestamp);
    const QSet<QString> excluded = callbacks.excludedBundleIDs ? callbacks.excludedBundleIDs() : QSet<QString>{};
    if (isFrontmostAppExcluded(excluded)) {
        return;
    }
    cancelPendingCapture();
    const qint64 generation = ++m_captureGeneration;
    m_pendingCaptureTask = std::make_unique<QuorTask>();
    QPointer<SelectionWatcherService> self(this);
    m_pendingCaptureTask->start([self, generation, callbacks, screenLocation](QuorCancellationToken token) {
        return runCapture(self, generation, callbacks, screenLocation, token);
    });
}

void SelectionWatcherService::cancelPendingCapture()
{
    if (m_pendingCaptureTask) {
        m_pendingCaptureTask->cancel();
        m_pendingCaptureTask.reset();
    }
}

namespace {
// Whether server time `stamp` (in seconds) comes after `start` (in milliseconds); the server's
// clock is 32 bits of milliseconds and wraps.
bool stampedAfter(double stamp, quint32 start)
{
    const auto stampMs = static_cast<quint32>(std::llround(stamp * 1000.0));
    // The signed difference copes with the wrap. With start 4294967000 and a stamp of 100 ms, the
    // result is 396, which counts as after. An equal stamp gives 0, which does not.
    return static_cast<qint32>(stampMs - start) > 0;
}
} // namespace

void SelectionWatcherService::callOffReplaces(double timestamp)
{
    for (const std::shared_ptr<ReplaceCall>& call : std::as_const(m_replaceCalls)) {
        // A call not yet started has no server time to judge by, so the press is queued for
        // noteReplaceStart. A started call without a server time is called off by any press; with
        // one, only by a press stamped after its start.
        if (!call->started) {
            call->pressesMeanwhile.append(timestamp);
        } else if (!call->startedAt || stampedAfter(timestamp, *call->startedAt)) {
            call->token.cancel();
        }
    }
}

void SelectionWatcherService::noteReplaceStart(ReplaceCall& call, std::optional<unsigned long> serverTime)
{
    call.started = true;
    if (serverTime) {
        call.startedAt = static_cast<quint32>(*serverTime);
    }
    // Without the server's time every press counts, as it would have before the call.
    const bool calledOff = std::any_of(call.pressesMeanwhile.cbegin(), call.pressesMeanwhile.cend(),
                                       [&call](double stamp) { return !call.startedAt || stampedAfter(stamp, *call.startedAt); });
    call.pressesMeanwhile.clear();
    if (calledOff) {
        call.token.cancel();
    }
}
