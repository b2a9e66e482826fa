/*
 * Turns the studio's toasts into freedesktop desktop notifications over the session D-Bus, and
 * falls back to a message at the tray icon. `toastRaised` filters each toast through the static
 * `notification()`. `sendToService` learns once, by an asynchronous GetCapabilities call, whether
 * the service reads body markup. `notify` then sends Notify with the last shown id as the one to
 * replace and keeps the new id from the reply. When the session bus is not connected or Notify
 * fails, `showAtTrayIcon` shows the plain message if a tray icon is visible; every bus call is
 * asynchronous and its watcher is deleted after the answer.
 */
#include "QuorZubApp/App/ZubDesktopNotifier.h"

#include "QuorKit/Utilities/QuorBundle.h"
#include "QuorZubApp/ViewModels/ZubToastTiming.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {
// Well-known bus name, object path and interface of the desktop notification service, used for
// both GetCapabilities and Notify.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Urgency hints of the notification protocol.
constexpr uchar kLowUrgency = 0;
// Errors go out at normal urgency and confirmations at low, so a confirmation never draws more
// attention than a failure.
constexpr uchar kNormalUrgency = 1;
} // namespace

std::optional<ZubDesktopNotifier::Notification> ZubDesktopNotifier::notification(const QString& message, bool isError,
                                                                               bool studioVisible,
                                                                               bool serviceReadsMarkup)
{
    // Nothing is made while the studio shows the toast itself, or for a message that is only white
    // space: "  \n" trims to empty.
    if (studioVisible || message.trimmed().isEmpty()) {
        return std::nullopt;
    }
    Notification notification;
    notification.summary = QStringLiteral("QuorZub");
    // Escaped only for a service that reads markup, so a quoted "<b>" shows as those three
    // characters rather than turning bold; the tray and plain services get the raw text.
    notification.body = serviceReadsMarkup ? message.toHtmlEscaped() : message;
    notification.isError = isError;
    // The toast's own duration in milliseconds, so the notification lasts as long as the studio
    // toast would.
    notification.timeoutMs = static_cast<int>(ZubToastTiming::duration(message).count());
    return notification;
}

ZubDesktopNotifier::ZubDesktopNotifier(std::function<bool()> isStudioVisible, QSystemTrayIcon* trayIcon,
                                       QObject* parent)
    : QObject(parent), m_isStudioVisible(std::move(isStudioVisible)), m_trayIcon(trayIcon)
{
}

void ZubDesktopNotifier::toastRaised(const QString& message, bool isError)
{
    // A missing visibility callback counts as the studio being hidden.
    const bool studioVisible = m_isStudioVisible && m_isStudioVisible();
    // Used here only as a test of whether the toast goes out at all; `notify` builds the real
    // value again once markup support is known.
    if (notification(message, isError, studioVisible)) {
        sendToService(message, isError);
    }
}

void ZubDesktopNotifier::sendToService(const QString& message, bool isError)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Dereferencing is valid because `toastRaised` already found the message non-blank; markup
        // is left off because the tray shows plain text.
        showAtTrayIcon(*notification(message, isError, false));
        return;
    }
    // Known already, whichever way it went.
    if (m_serviceReadsMarkup.has_value()) {
        notify(message, isError);
        return;
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // Parented to this notifier, so a pending watcher goes with it. The lambda holds its own
    // copies of the message and the error flag for when the reply arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, isError](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QStringList> reply = *done;
        // Without an answer nothing is learnt: a service that starts later is asked again.
        if (!reply.isError()) {
            // Only a successful reply fills the cache, so every later toast skips the capability
            // call.
            m_serviceReadsMarkup = reply.value().contains(QStringLiteral("body-markup"));
        }
        notify(message, isError);
    });
}

void ZubDesktopNotifier::notify(const QString& message, bool isError)
{
    // While markup support is still unknown (no answer yet, or an error), the body is sent
    // unescaped.
    const Notification notification = *ZubDesktopNotifier::notification(message, isError, false,
                                                                        m_serviceReadsMarkup.value_or(false));
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString identifier = QuorBundle::main().bundleIdentifier();
    QVariantMap hints;
    // Wrapped as a `QVariant` of `uchar`, so the urgency goes out as the single byte the
    // protocol's urgency hint takes.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(notification.isError ? kNormalUrgency : kLowUrgency));
    hints.insert(QStringLiteral("desktop-entry"), identifier);
    // A confirmation is of the moment: it stays out of the notification history.
    hints.insert(QStringLiteral("transient"), !notification.isError);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify's arguments in protocol order are app name, id to replace, icon, summary, body,
    // actions (none here), hints and timeout. An id of 0 on the first call asks for a new
    // notification.
    call << QStringLiteral("QuorZub") << m_shownId << identifier << notification.summary << notification.body
         << QStringList() << hints << notification.timeoutMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, isError](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<quint32> reply = *done;
        if (reply.isError()) {
            // No notification service on this desktop: the tray icon says it, where there is one.
            showAtTrayIcon(*ZubDesktopNotifier::notification(message, isError, false));
            return;
        }
        // Kept so the next toast replaces this notification instead of adding a second.
        m_shownId = reply.value();
    });
}

void ZubDesktopNotifier::showAtTrayIcon(const Notification& notification)
{
    // All three must hold: the icon still exists (the `QPointer` is not null), it is shown, and
    // the desktop has a tray. Otherwise the message is dropped without a word.
    if (!m_trayIcon || !m_trayIcon->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    m_trayIcon->showMessage(notification.summary, notification.body,
                            notification.isError ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                            notification.timeoutMs);
}
