#pragma once

#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include <QMimeData>

#include <functional>

namespace quor::platform {

// Clipboard content that tells who read it, and when. X11 paste is a conversation: the target asks
// the owner for the data some time after the paste key, so the content must stay on the clipboard
// until that request was served. Qt serves each request by asking the mime data for a format,
// which is what is counted here; the client's window comes from the request event, which the
// clipboard hears before Qt handles it. A widget of this process reads the content directly, with
// no request. Asking for the list of formats (TARGETS) reads nothing and is not counted. Each read
// is told by the clipboard (trackedContentServed), which outlives the content: a read served just
// before another program took the clipboard over is still told.
class ServedMimeData : public QMimeData {
    Q_OBJECT
public:
    ServedMimeData();
    ~ServedMimeData() override;

    // Reads from now on are the ones after the paste keys; earlier ones (a clipboard manager taking
    // its copy on the claim) are reported as such.
    void arm();

    // While `when` holds, readers get `instead`, in all its formats (the list of formats too),
    // rather than this content: a reader the replacement is not meant for, or a read made for a
    // paste the user asked for after the replacement was no longer theirs to take.
    void serveInsteadWhen(std::function<bool()> when, ClipboardContent instead);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // What the read being served now gets instead of this content, if anything.
    const ClipboardContent* contentServedInstead() const { return servesInstead() ? &m_instead : nullptr; }

    // Names this content in the clipboard's trackedContentServed.
    quint64 serial() const { return m_serial; }

    // The clock reads are told on.
    static qint64 steadyMilliseconds();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool servesInstead() const { return m_insteadWhen && m_insteadWhen(); }
    QVariant insteadData(const QString& mimeType, QMetaType type) const;

    quint64 m_serial;
    std::function<bool()> m_insteadWhen;
    ClipboardContent m_instead;
    bool m_armed = false;
};

} // namespace quor::platform
