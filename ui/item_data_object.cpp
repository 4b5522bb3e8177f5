// ui/item_data_object.cpp: the items offered to other programs.
#include "ui/item_data_object.h"

#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/png_encoder.h"
#include "metadata/property_set.h"
#include "ui/file_mime_data.h"

namespace ui {

namespace {

// Offers a set of items as file lists through QMimeData, and optionally a picture as PNG. The
// constructor fills in the lists, while set_image and offer_picture_of only record what to offer;
// formats, hasFormat and retrieveData then all answer by offers_picture. A picture file is read at
// the first PNG request and kept in m_picture, so later requests skip the load. PNG bytes are
// copied as they are, and other formats are decoded and encoded again.
QByteArray png_bytes(const pix::image& picture)
{
    if (picture.format() == pix::format_png)
        return QByteArray(reinterpret_cast<const char*>(picture.bytes().data()),
                          static_cast<qsizetype>(picture.bytes().size()));
    pix::codecs decoder;
    const te::blob png = pix::encode_png(decoder.image_to_surface(picture));
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

}  // namespace

item_data_object::item_data_object(const te::item_set& items, bool cut)
{
    add_file_list(*this, items.file_paths_with_sidecars(), cut);
}

void item_data_object::set_image(const pix::image& picture)
{
    // An incomplete picture replaces an earlier one with an empty one, so stale pixels are not
    // offered.
    m_picture = picture.is_complete() ? picture : pix::image();
}

void item_data_object::offer_picture_of(const te::file_path& path)
{
    m_picture_path = path;
    m_offer_picture = true;
}

bool item_data_object::offers_picture() const
{
    // True for a path before its file is read, so "image/png" can be listed and still yield no
    // data.
    return m_offer_picture || m_picture.is_complete();
}

QStringList item_data_object::formats() const
{
    QStringList list = QMimeData::formats();
    if (offers_picture())
        list.prepend(QString::fromLatin1(png_format));
    return list;
}

bool item_data_object::hasFormat(const QString& mime_type) const
{
    return formats().contains(mime_type);
}

QVariant item_data_object::retrieveData(const QString& mime_type, QMetaType type) const
{
    if (mime_type != QLatin1String(png_format))
        return QMimeData::retrieveData(mime_type, type);
    if (!offers_picture())
        return {};
    // An attached picture wins over the path. A failed load leaves m_picture incomplete, so the
    // next request tries the file again.
    if (!m_picture.is_complete() && m_offer_picture) {
        try {
            pix::codecs loader;
            prop::set properties;
            if (auto loaded = loader.load_image(m_picture_path, properties); loaded && loaded->is_complete())
                m_picture = std::move(*loaded);
        } catch (const std::exception& error) {
            te::log_exception("QVariant ui::item_data_object::retrieveData(const QString &, QMetaType) const", error);
            return {};
        }
    }
    if (!m_picture.is_complete())
        return {};
    return png_bytes(m_picture);
}

}  // namespace ui
