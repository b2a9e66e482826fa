/*
 * Drives the floating bar's window through its whole cycle. show fills the shared
 * ZubFloatingBarState, sizes the panel with the layout metrics and places it beside the anchor
 * point, then marks the content presented one event-loop turn later. hide clears the presented
 * flag and, when animated, orders the window out after a short cleanup delay. Each show and each
 * active hide increments m_presentationToken, so a deferred timer action armed by an earlier call
 * finds the token changed and does nothing. beginExecution and presentResult resize a visible
 * panel in place, keeping its top edge and animating the frame. Outside clicks, Escape from the
 * dismiss source, the application event filter or the panel, and the idle timer all end in
 * hide(true).
 */
#include "QuorZubApp/Views/ZubFloatingBarController.h"

#include "QuorZubApp/Views/ZubFloatingBarContentView.h"
#include "QuorZubApp/Views/ZubFloatingBarDismissSource.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubApp/Views/ZubFloatingPanel.h"

#include "QuorKit/Design/QuorAnimation.h"
#include "QuorZubCore/Engine/ZubFloatingBarLayoutMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// Margin handed to ZubFloatingBarLayoutMetrics::computeAnchoredFrame together with the visible
// screen area.
constexpr double kMargin = 12;
// Time between isPresented turning false and the window actually hiding, so the content can
// animate out first.
constexpr int kHideCleanupMs = 150;
constexpr int kFrameAnimationMs = 200;
// Pixels added on every side in containsScreenPoint, so a click just outside the drawn edge still
// counts as inside and does not dismiss.
constexpr int kContainsSlack = 6;
// Upper bound for auto-hide: 86400 s becomes 86,400,000 ms, which still fits the int that
// QTimer::start takes.
constexpr double kLongestHideDelaySeconds = 24.0 * 3600.0;
} // namespace

ZubFloatingBarController::ZubFloatingBarController(QObject* parent)
    : QObject(parent), m_state(new ZubFloatingBarState(this))
{
    // All three timers are one-shot; each run is armed explicitly by show, hide or
    // scheduleAutoHideIfIdle.
    for (QTimer* timer : {&m_autoHideTimer, &m_hideCleanupTimer, &m_presentTimer}) {
        timer->setSingleShot(true);
    }
    m_hideCleanupTimer.setInterval(kHideCleanupMs);
    // Zero interval fires on the next event-loop turn, after the panel has been shown.
    m_presentTimer.setInterval(0);

    connect(&m_presentTimer, &QTimer::timeout, this, [this] {
        // Only the presentation that started this turn may spring in.
        if (m_presentToken == m_presentationToken) {
            m_state->setIsPresented(true);
        }
    });
    connect(&m_hideCleanupTimer, &QTimer::timeout, this, [this] {
        // A show since this hide started owns the panel now.
        if (m_hideCleanupToken == m_presentationToken) {
            orderOut();
            resetTransientState();
        }
    });
    // Expansion and hover are checked again when the timer fires, so a bar that became expanded or
    // hovered after scheduling stays up.
    connect(&m_autoHideTimer, &QTimer::timeout, this, [this] {
        if (!m_state->isExpanded() && !m_state->isHovering()) {
            hide(true);
        }
    });
}

ZubFloatingBarController::~ZubFloatingBarController()
{
    // Stops the dismiss source and removes the application event filter before the panel is
    // destroyed, so no Escape or click reaches a half-torn-down controller.
    removeDismissMonitors();
    // The panel goes first: tearing it down may still report hover changes to this controller.
    m_panel.reset();
}

QWidget* ZubFloatingBarController::panel() const
{
    return m_panel.get();
}

// Creates the panel lazily on first use; every later call returns the same window.
ZubFloatingPanel* ZubFloatingBarController::ensurePanel()
{
    if (m_panel) {
        return m_panel.get();
    }
    auto panel = std::make_unique<ZubFloatingPanel>();
    // The callbacks live inside the panel, which can outlive a call into this controller; the
    // QPointer turns each into a no-op once the controller is destroyed.
    const QPointer<ZubFloatingBarController> self(this);
    panel->onEscapePressed = [self] {
        if (self) {
            self->hide(true);
        }
    };
    // Each callback holds the controller weakly and does nothing once it or its target is gone.
    ZubFloatingBarContentView::Callbacks callbacks;
    callbacks.onSelectAction = [self](const ZubActionDefinition& action) {
        if (self && self->onSelectAction) {
            self->onSelectAction(action);
        }
    };
    callbacks.onCopyResult = [self](const ZubExecutionResult& result) {
        if (self && self->onCopyResult) {
            self->onCopyResult(result);
        }
    };
    callbacks.onReplaceSelection = [self](const QString& text) {
        if (self && self->onReplaceSelection) {
            self->onReplaceSelection(text);
        }
    };
    callbacks.onSpeakResult = [self](const ZubExecutionResult& result) {
        if (self && self->onSpeakResult) {
            self->onSpeakResult(result);
        }
    };
    callbacks.onSaveQRImage = [self](const QByteArray& png) {
        if (self && self->onSaveQRImage) {
            self->onSaveQRImage(png);
        }
    };
    callbacks.onCycleTargetLanguage = [self] {
        if (self && self->onCycleTargetLanguage) {
            self->onCycleTargetLanguage();
        }
    };
    callbacks.onHoverChanged = [self](bool hovering) {
        if (self) {
            self->setHovering(hovering);
        }
    };
    callbacks.onDismiss = [self] {
        if (self) {
            self->hide(true);
        }
    };
    // The content view shares m_state with this controller, so state setters here are what it
    // renders.
    panel->setContent(new ZubFloatingBarContentView(m_state, std::move(callbacks), QuorProductPalette::deepCoral));
    m_panel = std::move(panel);
    return m_panel.get();
}

QSize ZubFloatingBarController::computePanelSize() const
{
    // A result carrying QR PNG data gets the QR layout size even before the image is decoded.
    const bool hasQRCode = m_state->result() && m_state->result()->qrPNGData.has_value();
    const QSizeF size = ZubFloatingBarLayoutMetrics::computePanelSize(
        static_cast<int>(m_state->actions().size()), m_state->isExpanded(), m_state->isExecuting(), hasQRCode);
    return size.toSize();
}

QRect ZubFloatingBarController::anchoredFrame(QSize size, QPoint anchor, const QList<ScreenArea>& screens,
                                              int primaryIndex, std::optional<int> keepTopEdge)
{
    // Fallback area used only when the screen list is empty and no index matches.
    QRect available(0, 0, 1440, 900);
    // Picks the screen by its full frame rather than its available area, so an anchor over a
    // taskbar still selects that screen.
    const auto holder = std::find_if(screens.begin(), screens.end(),
                                     [anchor](const ScreenArea& screen) { return screen.frame.contains(anchor); });
    if (holder != screens.end()) {
        available = holder->available;
    } else if (primaryIndex >= 0 && primaryIndex < screens.size()) {
        available = screens[primaryIndex].available;
    } else if (!screens.isEmpty()) {
        available = screens.first().available;
    }
    // The metrics think y-up; screens here are y-down. Negating y flips once, and keeps every
    // screen's own origin.
    const QRectF visibleUp(available.x(), -(available.y() + available.height()), available.width(), available.height());
    const QPointF anchorUp(anchor.x(), -anchor.y());
    std::optional<double> keepTopUp;
    if (keepTopEdge) {
        keepTopUp = -static_cast<double>(*keepTopEdge);
    }
    const QRectF frameUp = ZubFloatingBarLayoutMetrics::computeAnchoredFrame(QSizeF(size), anchorUp, visibleUp,
                                                                             keepTopUp, kMargin);
    // In y-up terms y + height is the top edge; negating it gives the y-down top. Example: frameUp
    // y = -300, height 100 gives top 200.
    const int top = static_cast<int>(-(frameUp.y() + frameUp.height()));
    // Width and height come from the requested size, not from frameUp; the origin is truncated to
    // int.
    return {static_cast<int>(frameUp.x()), top, size.width(), size.height()};
}

QRect ZubFloatingBarController::computeAnchoredFrame(QSize size, std::optional<int> keepTopEdge) const
{
    QList<ScreenArea> screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (const QScreen* screen : all) {
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    // indexOf yields -1 when the primary screen is not in the list, which anchoredFrame treats as
    // no primary.
    const int primary = static_cast<int>(all.indexOf(QGuiApplication::primaryScreen()));
    return anchoredFrame(size, m_anchorPoint, screens, primary, keepTopEdge);
}

void ZubFloatingBarController::setPanelFrame(const QRect& frame, bool animated)
{
    if (m_frameAnimation) {
        m_frameAnimation->stop();
        m_frameAnimation->deleteLater();
    }
    // Jumps straight to the frame when animation is off or not asked for, or when nothing would
    // move; clearing the content size lets the content follow the window again.
    if (!animated || !QuorAnimation::enabled() || m_panel->geometry() == frame) {
        m_panel->setContentSize(std::nullopt);
        m_panel->setGeometry(frame);
        return;
    }
    // The bar is laid out for where it is going at once; the window's edges only uncover it.
    m_panel->setContentSize(frame.size());
    auto* animation = new QVariantAnimation(this);
    // Starting from the current geometry lets a new animation continue from wherever an
    // interrupted one left the window.
    animation->setStartValue(m_panel->geometry());
    animation->setEndValue(frame);
    animation->setDuration(kFrameAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_panel) {
            m_panel->setGeometry(value.toRect());
        }
    });
    // The fixed content size set above is released only when the window reaches its final frame.
    connect(animation, &QVariantAnimation::finished, this, [this] {
        if (m_panel) {
            m_panel->setContentSize(std::nullopt);
        }
    });
    m_frameAnimation = animation;
    // DeleteWhenStopped frees the animation when it finishes, and m_frameAnimation, a QPointer,
    // then becomes null; resizeForState relies on that.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZubFloatingBarController::show(const QString& text, const std::optional<QString>& detectedLanguageCode,
                                    const QList<ZubActionDefinition>& actions, QuorLanguage language,
                                    ZubTargetLanguage targetLanguage, QPoint near, bool canReplaceInPlace,
                                    double hideDelaySeconds)
{
    // A hide still fading out is abandoned and will not order the panel out.
    m_hideCleanupTimer.stop();
    // The pending spring-in of an earlier show is cancelled here, and the token increment below
    // invalidates any cleanup or present callback still queued.
    m_presentTimer.stop();
    ++m_presentationToken;
    m_anchorPoint = near;
    m_currentHideDelay = hideDelaySeconds;

    // Presented goes false first, so the content springs in again even when the bar was already
    // up.
    m_state->setIsPresented(false);
    m_state->setSourceText(text);
    m_state->setDetectedLanguageCode(detectedLanguageCode);
    m_state->setActions(actions);
    m_state->setLanguage(language);
    m_state->setTargetLanguage(targetLanguage);
    m_state->setCanReplaceInPlace(canReplaceInPlace);
    m_state->setIsReplacing(false);
    m_state->setActiveActionID(std::nullopt);
    m_state->setIsExecuting(false);
    m_state->setResult(std::nullopt);
    m_state->setCachedQRImage(std::nullopt);
    m_state->setIsSpeaking(false);
    m_state->setIsHovering(false);

    ZubFloatingPanel* panel = ensurePanel();
    // A fresh show places the panel at the anchor without keeping any previous top edge and
    // without animation.
    setPanelFrame(computeAnchoredFrame(computePanelSize(), std::nullopt), false);
    // The shape is refreshed only when a hidden panel is about to appear.
    if (!panel->isVisible()) {
        panel->refreshShape();
        panel->show();
    }
    panel->raise();

    installDismissMonitors();
    scheduleAutoHideIfIdle();

    // The content springs in one event-loop turn after the panel is on screen.
    m_presentToken = m_presentationToken;
    m_presentTimer.start();
}

bool ZubFloatingBarController::isUp() const
{
    // Stays true during an animated hide's cleanup delay, because the window is still visible
    // until orderOut.
    return (m_panel && m_panel->isVisible()) || m_state->isPresented();
}

void ZubFloatingBarController::hide(bool animated)
{
    const bool active = isUp();
    // Nothing armed and nothing on screen: the call has no effect.
    if (!m_monitorsInstalled && !m_autoHideTimer.isActive() && !m_hideCleanupTimer.isActive()
        && !m_presentTimer.isActive() && !active) {
        return;
    }
    m_autoHideTimer.stop();
    m_hideCleanupTimer.stop();
    m_presentTimer.stop();
    removeDismissMonitors();
    // Timers and monitors are cleared even when the bar is not up, but onDismiss runs only for an
    // active bar.
    if (!active) {
        return;
    }
    ++m_presentationToken;
    if (onDismiss) {
        onDismiss();
    }
    m_state->setIsPresented(false);
    if (animated) {
        // Records which hide armed the cleanup; a show before it fires increments the token and
        // the cleanup is skipped.
        m_hideCleanupToken = m_presentationToken;
        m_hideCleanupTimer.start();
    } else {
        orderOut();
        resetTransientState();
    }
}

void ZubFloatingBarController::orderOut()
{
    if (m_frameAnimation) {
        m_frameAnimation->stop();
    }
    if (m_panel) {
        m_panel->hide();
    }
}

// Source text, actions, languages and isSpeaking are left as they are; show sets those itself.
void ZubFloatingBarController::resetTransientState()
{
    m_state->setIsReplacing(false);
    m_state->setIsExecuting(false);
    m_state->setActiveActionID(std::nullopt);
    m_state->setResult(std::nullopt);
    m_state->setCachedQRImage(std::nullopt);
    m_state->setIsHovering(false);
}

void ZubFloatingBarController::beginReplacing()
{
    m_state->setIsReplacing(true);
}

void ZubFloatingBarController::endReplacing()
{
    m_state->setIsReplacing(false);
}

void ZubFloatingBarController::beginExecution(const ZubActionDefinition& action)
{
    // Auto-hide stays off while an action runs; presentResult does not rearm it, so only leaving
    // hover or a new show restarts it.
    m_autoHideTimer.stop();
    m_state->setIsReplacing(false);
    m_state->setActiveActionID(action.id);
    m_state->setIsExecuting(true);
    m_state->setResult(std::nullopt);
    m_state->setCachedQRImage(std::nullopt);
    resizeForState();
}

void ZubFloatingBarController::presentResult(const ZubExecutionResult& result)
{
    m_autoHideTimer.stop();
    m_state->setIsReplacing(false);
    m_state->setIsExecuting(false);
    // Decoded once here and cached in the state; a failed decode leaves the cache empty and the
    // presentation decodes on its own.
    std::optional<QImage> qrImage;
    if (result.qrPNGData) {
        const QImage decoded = QImage::fromData(*result.qrPNGData, "PNG");
        if (!decoded.isNull()) {
            qrImage = decoded;
        }
    }
    m_state->setCachedQRImage(qrImage);
    m_state->setResult(result);
    resizeForState();
}

void ZubFloatingBarController::resizeForState()
{
    // A hidden panel is not resized; show computes its frame afresh.
    if (!m_panel || !m_panel->isVisible()) {
        return;
    }
    // Grows downwards from the current top edge, unless the bottom margin pushes it up.
    const int top = m_frameAnimation ? m_frameAnimation->endValue().toRect().top() : m_panel->geometry().top();
    setPanelFrame(computeAnchoredFrame(computePanelSize(), top), true);
}

void ZubFloatingBarController::updateTargetLanguage(ZubTargetLanguage language)
{
    m_state->setTargetLanguage(language);
}

bool ZubFloatingBarController::containsScreenPoint(QPoint point) const
{
    // During the fade-out of a hide nothing counts as inside.
    if (!m_panel || !m_panel->isVisible() || !m_state->isPresented()) {
        return false;
    }
    // Example: geometry (100, 100, 300, 50) grows to x 94..405 and y 94..155, so the point (403,
    // 150) is inside.
    return m_panel->geometry()
        .adjusted(-kContainsSlack, -kContainsSlack, kContainsSlack, kContainsSlack)
        .contains(point);
}

void ZubFloatingBarController::setHovering(bool hovering)
{
    // Repeated reports of the same hover state are ignored, so the timer is not restarted
    // needlessly.
    if (hovering == m_state->isHovering()) {
        return;
    }
    m_state->setIsHovering(hovering);
    if (hovering) {
        m_autoHideTimer.stop();
    } else if (m_state->isPresented()) {
        scheduleAutoHideIfIdle();
    }
}

void ZubFloatingBarController::scheduleAutoHideIfIdle()
{
    m_autoHideTimer.stop();
    // Zero or less turns auto-hide off (so does a delay that is not a number).
    if (!(m_currentHideDelay > 0) || m_state->isExpanded() || m_state->isHovering()) {
        return;
    }
    // A short positive delay still leaves time to reach the bar; a huge one must not overflow
    // the timer's milliseconds into an immediate hide.
    const double seconds = std::min(std::max(m_currentHideDelay, 1.5), kLongestHideDelaySeconds);
    m_autoHideTimer.start(static_cast<int>(seconds * 1000.0));
}

void ZubFloatingBarController::setDismissEventSource(ZubFloatingBarDismissSource* source)
{
    // Swaps the source while preserving whether monitors were installed, so a live bar keeps
    // listening through the new source.
    const bool wasInstalled = m_monitorsInstalled;
    removeDismissMonitors();
    m_dismissSource = source;
    if (wasInstalled) {
        installDismissMonitors();
    }
}

void ZubFloatingBarController::installDismissMonitors()
{
    // Removing first keeps repeated installs from doubling connections or event filters.
    removeDismissMonitors();
    if (m_dismissSource) {
        m_sourceConnections << connect(m_dismissSource, &ZubFloatingBarDismissSource::mouseDown, this,
                                       &ZubFloatingBarController::handleOutsideClick);
        m_sourceConnections << connect(m_dismissSource, &ZubFloatingBarDismissSource::escapePressed, this,
                                       [this] { hide(true); });
        // The source is started here and stopped in removeDismissMonitors, so the two calls always
        // pair up.
        m_dismissSource->start();
    }
    // Escape typed into this application's own windows.
    qApp->installEventFilter(this);
    m_monitorsInstalled = true;
}

void ZubFloatingBarController::removeDismissMonitors()
{
    // The flag makes removal a no-op when nothing is installed, so hide and the destructor may
    // both call it.
    if (!m_monitorsInstalled) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    if (m_dismissSource) {
        m_dismissSource->stop();
    }
    // qApp may already be gone when the controller is destroyed at shutdown.
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    m_monitorsInstalled = false;
}

void ZubFloatingBarController::handleOutsideClick(QPoint point)
{
    if (m_panel && m_panel->isVisible() && m_state->isPresented() && !containsScreenPoint(point)) {
        hide(true);
    }
}

bool ZubFloatingBarController::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is examined too, because a popup can consume Escape at that stage before
    // the KeyPress is delivered.
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
                        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (!escape) {
        return QObject::eventFilter(watched, event);
    }
    // An open popup of ours (a combo box's list, a context menu) takes Escape first. A combo box's
    // list closes on the key's shortcut override, before the key itself arrives; the override and
    // the key (each seen once per receiver, window and widget) carry the same time stamp.
    const quint64 timestamp = static_cast<QKeyEvent*>(event)->timestamp();
    if (event->type() == QEvent::ShortcutOverride) {
        if (QApplication::activePopupWidget() != nullptr) {
            m_popupEscapeTimestamp = timestamp;
        } else if (m_popupEscapeTimestamp != timestamp) {
            m_popupEscapeTimestamp.reset();
        }
        return QObject::eventFilter(watched, event);
    }
    // Example: with a combo box list open, the override at time stamp T is stored; the list then
    // closes, and the KeyPress stamped T matches, so the bar stays.
    const bool takenByPopup = m_popupEscapeTimestamp == timestamp || QApplication::activePopupWidget() != nullptr;
    // A modal dialog (saving a QR image) owns its Escape too: it cancels the dialog, not the bar.
    if (!takenByPopup && m_panel && m_panel->isVisible() && m_state->isPresented()
        && QApplication::activeModalWidget() == nullptr) {
        hide(true);
        // Returning true stops the Escape from reaching its target widget.
        return true; // consumed
    }
    return QObject::eventFilter(watched, event);
}
