// tests/support/png_picture.h: an encoded picture (pix::image) of a QImage
// saved as PNG, for tests that make textures or thumbnails from pictures
// without a fixture file.
#pragma once

#include "foundation/blob.h"
#include "metadata/image.h"

#include <QBuffer>
#include <QImage>

namespace test_support {

inline pix::image png_of(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    te::blob block;
    block.assign(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(block));
}

}  // namespace test_support
