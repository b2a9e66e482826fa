/*
 * Answers the toolkit's format queries from the held ClipboardContent: the format list and
 * presence checks come from what it offers, and a format's data from its bytes, or from its
 * picture for an in-process image request.
 */
#include "QuorPlatform/Pasteboard/QuorRestoredMimeData.h"

namespace quor::platform {

RestoredMimeData::RestoredMimeData(ClipboardContent content) : m_content(std::move(content)) {}

RestoredMimeData::~RestoredMimeData() = default;

QStringList RestoredMimeData::formats() const
{
    return m_content.offeredNames();
}

bool RestoredMimeData::hasFormat(const QString& mimeType) const
{
    return m_content.offers(mimeType);
}

QVariant RestoredMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    // A format the content does not offer yields an empty variant, so nothing is made for it.
    if (!m_content.offers(mimeType)) {
        return {};
    }
    // A widget of this process asking for the picture itself (imageData()).
    if (type.id() == QMetaType::QImage && mimeType == QLatin1String("application/x-qt-image")) {
        return m_content.pictureImage();
    }
    return m_content.bytes(mimeType);
}

} // namespace quor::platform
