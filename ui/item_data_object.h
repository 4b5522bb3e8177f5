// ui/item_data_object.h: the items a copy, a cut or a drag hands to other
// programs: the folders, then each file followed by its sidecar files, as
// file lists (ui/file_mime_data.h; a cut is marked so file managers move
// the files), and optionally a picture as "image/png": the one shown,
// attached, or the picture of a file, read only when another program asks
// for it. User-interface thread only (QMimeData).
#pragma once

#include "catalogue/item_set.h"
#include "foundation/file_path.h"
#include "metadata/image.h"

#include <QMimeData>

namespace ui {

inline constexpr char png_format[] = "image/png";

class item_data_object final : public QMimeData {
public:
    // The file lists of `items` (none for an empty set), marked cut when
    // `cut`.
    item_data_object(const te::item_set& items, bool cut);

    // Offers `picture`; an incomplete picture offers nothing.
    void set_image(const pix::image& picture);
    // Offers the picture of `path`, loaded on the first request.
    void offer_picture_of(const te::file_path& path);

    // The file lists' formats, and "image/png" while a picture is offered.
    QStringList formats() const override;
    bool hasFormat(const QString& mime_type) const override;

protected:
    // "image/png": the picture as PNG bytes (a picture in another format
    // is decoded and encoded again); empty when it cannot be had.
    QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

private:
    bool offers_picture() const;

    mutable pix::image m_picture;
    te::file_path m_picture_path;
    bool m_offer_picture = false;
};

}  // namespace ui
