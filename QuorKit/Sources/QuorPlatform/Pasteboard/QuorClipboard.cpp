#include "QuorPlatform/Pasteboard/QuorClipboard.h"

#include "QuorPlatform/Pasteboard/QuorClipboardRequestLog.h"
#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"
#include "QuorPlatform/Pasteboard/QuorRestoredMimeData.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMimeData>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace quor::platform {
namespace {
// Not content: the selection protocol's own targets, which Qt lists under their atom names.
bool isContentFormat(const QString& format)
{
    static const QSet<QString> excluded{
        QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"),
        QStringLiteral("MULTIPLE"), QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"), QStringLiteral("INSERT_PROPERTY"),
    };
    return !excluded.contains(format);
}

QClipboard* systemClipboard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

// Watches the toolkit's own X events for the property change that carries the time we asked for.
// The toolkit takes its time from that event right after the filters have seen it.
class PropertyChangeWatch : public QAbstractNativeEventFilter {
public:
    PropertyChangeWatch(unsigned long window, unsigned long property) : m_window(window), m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChangeWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->window == m_window && change->atom == m_property) {
                // Queued: the toolkit sets its time once this filter has returned.
                QMetaObject::invokeMethod(&relay, &quor::detail::SignalRelay::fire, Qt::QueuedConnection);
            }
        }
        return false;
    }

    quor::detail::SignalRelay relay;

private:
    unsigned long m_window;
    unsigned long m_property;
};

// Our own content as it stands: content put back is taken as it is, without making each of its
// encodings; a picture of ours is kept as the picture.
ClipboardContent localContent(const QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData(QClipboard::Clipboard);
    if (data == nullptr) {
        return {};
    }
    if (const auto* restored = qobject_cast<const RestoredMimeData*>(data)) {
        return restored->content();
    }
    ClipboardContent content;
    for (const QString& format : data->formats()) {
        if (!isContentFormat(format)) {
            continue;
        }
        if (format == QLatin1String("application/x-qt-image") && data->hasImage()) {
            content.picture = qvariant_cast<QImage>(data->imageData());
            content.formats.append({format, ClipboardContent::Source::picture, {}});
        } else {
            content.formats.append({format, ClipboardContent::Source::bytes, data->data(format)});
        }
    }
    return content;
}
} // namespace

Clipboard& Clipboard::shared()
{
    static Clipboard* instance = new Clipboard();
    return *instance;
}

bool Clipboard::readsLocally()
{
    const QClipboard* clipboard = systemClipboard();
    // Off X11, Qt's clipboard is this process's own.
    return clipboard != nullptr &&
           (QGuiApplication::platformName() != QLatin1String("xcb") || clipboard->ownsClipboard());
}

Clipboard::Clipboard()
{
    if (QClipboard* clipboard = systemClipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) {
                ++m_changeCount;
                if (clipboard->ownsClipboard()) {
                    ++m_ownClaimSerial;
                    ++m_ownClaimsInARow;
                } else {
                    m_ownClaimsInARow = 0;
                }
                emit changed();
            }
        });
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (X11Connection* connection = X11Connection::forCurrentThread()) {
                m_requestLog = std::make_unique<RequestLog>(*connection, *this);
            }
        }
    }
}

Clipboard::~Clipboard() = default;

Clipboard::Request Clipboard::requestBeingServed() const
{
    return m_requestLog ? m_requestLog->request() : Request{};
}

quint64 Clipboard::ownerChanges() const
{
    return m_requestLog ? m_requestLog->ownerChanges() : 0;
}

std::optional<QList<Clipboard::OwnerClaim>> Clipboard::othersClaimsSince(quint64 after) const
{
    const std::optional<QList<unsigned long>> windows = m_requestLog ? m_requestLog->ownersSince(after) : std::nullopt;
    const X11Connection* connection = X11Connection::forCurrentThread();
    if (!windows || connection == nullptr) {
        return std::nullopt;
    }
    const std::optional<unsigned long> ours = ownClient();
    QList<OwnerClaim> claims;
    for (const unsigned long window : *windows) {
        const unsigned long client = window == 0 ? 0 : connection->resourceBase(window);
        if (window == 0 || client != ours) {
            claims.append({window, client});
        }
    }
    return claims;
}

std::optional<unsigned long> Clipboard::ownClient()
{
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    const xcb_setup_t* setup = connection != nullptr ? xcb_get_setup(connection) : nullptr;
    return setup != nullptr ? std::optional<unsigned long>(setup->resource_id_base) : std::nullopt;
}

QCoro::Task<SelectionContentRead> Clipboard::content(QuorCancellationToken token) const
{
    // One bound for the whole read, however often it begins again.
    const QDeadlineTimer end(contentReadLimit, Qt::PreciseTimer);
    // A clipboard manager may take the content over while it is read (as some do with every copy,
    // or when its owner quits): it is read again from the new owner, a few times at most.
    for (int attempt = 1;; ++attempt) {
        const QClipboard* clipboard = systemClipboard();
        if (clipboard == nullptr) {
            co_return SelectionContentRead{};
        }
        // Our own content is taken as it is; content the toolkit only takes for ours (another client's
        // since) is read from its owner, like any other.
        if (co_await isHeldHere()) {
            co_return SelectionContentRead{localContent(*clipboard)};
        }
        const std::chrono::milliseconds left{std::max<qint64>(end.remainingTime(), 0)};
        if (left.count() == 0) {
            co_return SelectionContentRead{{}, SelectionContentRead::Shortfall::tooLong};
        }
        const SelectionLimits limits{contentSilenceLimit, left, maximumContentBytes, contentUnwatchedSilenceLimit};
        SelectionContentRead result = co_await awaitRead(
            SelectionTransfer::readContent(X11Selection::clipboard, limits, token), end, token);
        if (result.shortfall != SelectionContentRead::Shortfall::ownerChanged || attempt == 3) {
            // A picture is kept once, as the PNG it came as; what else is made of it, an image
            // included, is made from that when asked for.
            if (!result.content.picturePNG.isEmpty()) {
                result.content.picture = QImage();
            }
            co_return result;
        }
    }
}

QCoro::Task<SelectionContentRead> Clipboard::awaitRead(QFuture<SelectionContentRead> read, QDeadlineTimer end,
                                                       QuorCancellationToken token)
{
    // The worker ends the read itself at these bounds, but a request of its may wait on a server
    // that another client holds: the caller is not held past them, and the worker's late result is
    // dropped.
    const QDeadlineTimer givenUp(std::max<qint64>(end.remainingTime(), 0) + workerGrace.count(), Qt::PreciseTimer);
    quor::detail::SignalRelay wake;
    QFutureWatcher<SelectionContentRead> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &wake, &quor::detail::SignalRelay::fire);
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    token.onCancel(&wake, [&wake] { wake.fire(); });
    watcher.setFuture(read);
    bound.start(std::chrono::milliseconds(std::max<qint64>(givenUp.remainingTime(), 0)));
    while (!read.isFinished() && !token.isCancelled() && !givenUp.hasExpired()) {
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
    }
    if (read.isFinished()) {
        co_return read.result();
    }
    co_return SelectionContentRead{{}, token.isCancelled() ? SelectionContentRead::Shortfall::calledOff
                                                           : SelectionContentRead::Shortfall::tooLong};
}

QCoro::Task<std::optional<QString>> Clipboard::text() const
{
    const QClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr) {
        co_return std::nullopt;
    }
    if (co_await isHeldHere()) {
        const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
        if (data == nullptr || !data->hasText()) {
            co_return std::nullopt;
        }
        co_return data->text();
    }
    const SelectionLimits limits{std::chrono::milliseconds(1000), std::chrono::milliseconds(5000), maximumTextBytes};
    QFuture<SelectionTextRead> read = SelectionTransfer::readText(X11Selection::clipboard, limits);
    co_await read;
    const SelectionTextRead result = read.result();
    if (result.outcome == SelectionTextRead::Outcome::tooLarge) {
        throw SelectionTooLargeError(SelectionTooLargeError::Source::clipboard, maximumTextBytes);
    }
    co_return result.outcome == SelectionTextRead::Outcome::text ? std::optional<QString>(result.text) : std::nullopt;
}

QCoro::Task<bool> Clipboard::isHeldHere()
{
    if (!readsLocally()) {
        co_return false;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        co_return true;
    }
    const std::optional<unsigned long> ours = ownClient();
    // Named rather than made inside the co_await, which GCC 12 cannot compile correctly.
    QFuture<std::optional<unsigned long>> asking = QtConcurrent::run([] {
        X11Connection* connection = X11Connection::forCurrentThread();
        if (connection == nullptr) {
            return std::optional<unsigned long>();
        }
        const Window owner = XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD"));
        return owner == None ? std::optional<unsigned long>() : std::optional<unsigned long>(connection->resourceBase(owner));
    });
    const std::optional<unsigned long> owner = co_await asking;
    // The toolkit is asked again: it may have heard of a loss meanwhile.
    co_return ours && owner == ours && readsLocally();
}

QCoro::Task<> Clipboard::learnServerTime()
{
    if (systemClipboard() == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        co_return;
    }
    X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr) {
        co_return;
    }
    // Every toolkit client hears property changes of the root window; an empty append changes
    // nothing but is stamped with the server's time.
    const unsigned long property = connection->atom("QUOR_CLIPBOARD_TIME");
    PropertyChangeWatch watch(connection->root(), property);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &watch.relay, &quor::detail::SignalRelay::fire);
    bound.start(200);
    XChangeProperty(connection->display(), connection->root(), property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XSync(connection->display(), False);
    co_await qCoro(&watch.relay, &quor::detail::SignalRelay::fired);
}

QCoro::Task<bool> Clipboard::writeOverAnother(ClipboardContent content)
{
    co_await learnServerTime();
    co_return writeOver(content);
}

bool Clipboard::writeOver(const ClipboardContent& content)
{
    if (content.isEmpty()) {
        clear();
        return true;
    }
    // The server refuses a claim stamped before the last one, and the toolkit then signals no change.
    const qint64 before = m_changeCount;
    write(content);
    return m_changeCount != before && readsLocally();
}

void Clipboard::clear()
{
    if (m_givenUp) {
        return;
    }
    if (QClipboard* clipboard = systemClipboard()) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

void Clipboard::makeEncodingsAhead() const
{
    if (const ClipboardContent* content = m_requestLog ? m_requestLog->contentServed() : nullptr) {
        content->makeEncodingsAhead();
    }
}

QCoro::Task<> Clipboard::giveUpAtQuit()
{
    // From now on nothing claims the clipboard again: a claim made as the application ends would be
    // handed over by the toolkit, which waits seconds for a manager that never answers.
    m_givenUp = true;
    // Nobody is served any more: a request still waiting for an encoding is refused, and no encoding
    // begun now would be taken.
    PictureEncodings::stopMaking();
    if (m_requestLog) {
        m_requestLog->held().refuseAll();
    }
    // A claim of ours the toolkit has not told of yet is told of once the server's time is learnt.
    for (int attempt = 0; attempt < 2 && readsLocally(); ++attempt) {
        const std::optional<RequestLog::OwnClaim> claim = m_requestLog ? m_requestLog->ownClaim() : std::nullopt;
        if (!claim) {
            co_return;
        }
        co_await forgetOwnContent(claim->window, claim->time);
        // Only a claim stamped no earlier than the selection's last change takes: ours, if it still is.
        const unsigned long stamped = claim->time;
        QFuture<void> releasing = QtConcurrent::run([stamped] {
            X11Connection* connection = X11Connection::forCurrentThread();
            if (connection != nullptr) {
                XSetSelectionOwner(connection->display(), connection->atom("CLIPBOARD"), None, stamped);
                XSync(connection->display(), False);
            }
        });
        co_await releasing;
        if (readsLocally()) {
            co_await learnServerTime();
        }
    }
}

QCoro::Task<> Clipboard::forgetOwnContent(unsigned long window, unsigned long claimTime)
{
    // Told by an event of the kind the server sends when another client takes a selection over, the
    // toolkit drops our content while the server still names us the owner (it asks), and serves no
    // more of it. Stamped with the server's time now, it is later than every claim of ours, none of
    // which it could be taken to be older than.
    QFuture<void> telling = QtConcurrent::run([window, claimTime] {
        X11Connection* connection = X11Connection::forCurrentThread();
        if (connection == nullptr) {
            return;
        }
        XEvent event{};
        event.xselectionclear.type = SelectionClear;
        event.xselectionclear.display = connection->display();
        event.xselectionclear.window = window;
        event.xselectionclear.selection = connection->atom("CLIPBOARD");
        event.xselectionclear.time = std::max(claimTime + 1, connection->serverTime().value_or(0));
        XSendEvent(connection->display(), window, False, NoEventMask, &event);
        XSync(connection->display(), False);
    });
    co_await telling;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &m_requestLog->ownClaimCleared, &quor::detail::SignalRelay::fire);
    bound.start(200);
    if (readsLocally()) {
        co_await qCoro(&m_requestLog->ownClaimCleared, &quor::detail::SignalRelay::fired);
    }
}

void Clipboard::write(const QList<Entry>& entries)
{
    ClipboardContent content;
    for (const auto& [format, bytes] : entries) {
        content.formats.append({format, ClipboardContent::Source::bytes, bytes});
    }
    write(content);
}

void Clipboard::write(const ClipboardContent& content)
{
    if (m_givenUp) {
        return;
    }
    if (QClipboard* clipboard = systemClipboard()) {
        auto* data = new RestoredMimeData(content);
        m_offered = data;
        clipboard->setMimeData(data, QClipboard::Clipboard);
    }
}

QPointer<ServedMimeData> Clipboard::writeTrackedText(const QString& text)
{
    QClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr || m_givenUp) {
        return nullptr;
    }
    auto* data = new ServedMimeData();
    data->setText(text);
    QPointer<ServedMimeData> tracked(data);
    m_offered = data;
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return tracked;
}

} // namespace quor::platform
