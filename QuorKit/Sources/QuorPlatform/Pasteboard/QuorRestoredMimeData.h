#pragma once

#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include <QMimeData>

namespace quor::platform {

// A clipboard's content offered again: exactly the formats its owner listed, each made when a
// reader asks for it (an image encoding from the one picture, a text encoding from the one text),
// as the owner made them. The toolkit adds the X names of plain text to "text/plain", and to an
// image of this process (application/x-qt-image) every image encoding it can write.
class RestoredMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit RestoredMimeData(ClipboardContent content);
    ~RestoredMimeData() override;

    const ClipboardContent& content() const { return m_content; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    ClipboardContent m_content;
};

} // namespace quor::platform
