#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"

#include <QMetaObject>

#include <chrono>

namespace quor::platform {

qint64 ServedMimeData::steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ServedMimeData::ServedMimeData()
{
    static quint64 made = 0;
    m_serial = ++made;
}

ServedMimeData::~ServedMimeData() = default;

void ServedMimeData::arm()
{
    m_armed = true;
}

void ServedMimeData::serveInsteadWhen(std::function<bool()> when, ClipboardContent instead)
{
    m_insteadWhen = std::move(when);
    m_instead = std::move(instead);
}

QStringList ServedMimeData::formats() const
{
    return servesInstead() ? m_instead.offeredNames() : QMimeData::formats();
}

bool ServedMimeData::hasFormat(const QString& mimeType) const
{
    return servesInstead() ? m_instead.offers(mimeType) : QMimeData::hasFormat(mimeType);
}

QVariant ServedMimeData::insteadData(const QString& mimeType, QMetaType type) const
{
    if (!m_instead.offers(mimeType)) {
        return {};
    }
    // A widget of this process asking for the picture itself (imageData()).
    if (type.id() == QMetaType::QImage && mimeType == QLatin1String("application/x-qt-image")) {
        return m_instead.pictureImage();
    }
    const QByteArray bytes = m_instead.bytes(mimeType);
    // Plain text is asked for as a string by the toolkit, and is kept as UTF-8.
    if (mimeType == QLatin1String("text/plain") && type.id() == QMetaType::QString) {
        return QString::fromUtf8(bytes);
    }
    return bytes;
}

QVariant ServedMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    // Qt asks for the format while it handles the request, which the clipboard has just heard.
    Clipboard* clipboard = &Clipboard::shared();
    const Clipboard::Request request = clipboard->requestBeingServed();
    const bool afterArm = m_armed;
    const qint64 servedAt = steadyMilliseconds();
    const quint64 serial = m_serial;
    const bool instead = servesInstead();
    // Queued, so that the serving has finished when it is told; through the clipboard, which is
    // still there should another program take the content away meanwhile.
    QMetaObject::invokeMethod(
        clipboard,
        [clipboard, serial, request, afterArm, servedAt, instead] {
            emit clipboard->trackedContentServed(serial, request.requestor, request.target, request.serial, afterArm,
                                                 servedAt, instead);
        },
        Qt::QueuedConnection);
    if (instead) {
        return insteadData(mimeType, type);
    }
    return QMimeData::retrieveData(mimeType, type);
}

} // namespace quor::platform
