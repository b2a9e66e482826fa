#pragma once

#include <QByteArray>
#include <QImage>

namespace quor::platform {

// Writes a picture as XPM (X PixMap), the text image format X programs exchange: one colour per
// distinct RGB value, a fully transparent pixel as "None", as the toolkit's own writer does. Its
// writer takes a second or two for a 1920x1080 photo (a sorted map of two million colours); this
// one a few tens of milliseconds, so that a picture offered again is ready in every encoding as
// soon as its other encodings are.
namespace XpmWriter {

// Empty for a null picture.
QByteArray write(const QImage& picture);

} // namespace XpmWriter

} // namespace quor::platform
