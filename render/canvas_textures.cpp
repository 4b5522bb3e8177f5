// render/canvas_textures.cpp: the canvas operations that make and fill
// textures on its device.
#include "render/canvas.h"

#include "foundation/error_log.h"
#include "media/surface.h"
#include "metadata/image.h"
#include "media/codecs.h"
#include "media/surface_scaler.h"
#include "render/picture_atlas.h"
#include "render/resources.h"

#include <exception>

namespace render {

// No error reaches the caller: without a device, or for an invalid picture, the result is a
// default-constructed texture, and the outcome of create is dropped.
texture canvas::create_texture(const pix::surface& picture)
{
    std::lock_guard guard(m_lock);
    texture made;
    if (m_device && picture.is_valid())
        (void)made.create(*m_device, picture);
    return made;
}

texture canvas::create_texture(const pix::image& picture, pix::sizei limit)
{
    std::lock_guard guard(m_lock);
    texture made;
    if (m_device && picture.is_complete())
        (void)made.create(*m_device, picture, limit);
    return made;
}

// Decodes the picture here because the atlas is handed a decoded surface. The lock is held through
// decoding and enlarging, so other canvas operations that take it wait that long.
texture canvas::create_texture(const pix::image& picture, pix::sizei limit, picture_atlas& atlas, bool enlarge)
{
    std::lock_guard guard(m_lock);
    if (!m_device || !picture.is_complete())
        return {};
    try {
        pix::codecs decoder;
        pix::surface decoded = decoder.decode_surface_from_image(picture, limit);
        if (enlarge && decoded.is_valid()) {
            const pix::sizei fit = pix::sizei::scale_to_fit({decoded.width, decoded.height}, limit, false);
            // One larger dimension is enough to enlarge: a 100x50 surface with a fit of 200x100 is
            // scaled up, while a fit of 100x50 or less leaves its pixels alone.
            if (fit.cx > decoded.width || fit.cy > decoded.height) {
                auto enlarged = pix::bilinear_enlarge(decoded, fit);
                if (enlarged)
                    decoded = std::move(*enlarged);
                else  // drawn stretched instead
                    te::log_line("canvas: a picture could not be enlarged: " + enlarged.text());
            }
        }
        return atlas.add(*m_device, decoded);
    } catch (const std::exception& error) {
        // An exception from decoding, enlarging or adding ends here, so one bad picture costs only
        // its own texture; the caller gets an empty one.
        te::log_exception("render::texture render::canvas::create_texture(const pix::image&, sizei, "
                          "render::picture_atlas&, bool)",
                          error);
        return {};
    }
}

// Without a device this does nothing and remembers nothing, so a call made too early has to be
// repeated once the device exists.
void canvas::prepare_atlas(picture_atlas& atlas)
{
    std::lock_guard guard(m_lock);
    if (m_device)
        atlas.prepare(*m_device);
}

texture canvas::create_empty_texture(pix::sizei size, int kind)
{
    std::lock_guard guard(m_lock);
    texture made;
    if (m_device)
        (void)made.create_empty(*m_device, size, kind);
    return made;
}

void canvas::update_texture(texture& t, const void* pixels, int row_pitch)
{
    m_device->update_texture(*t.gpu(), 0, 0, t.width(), t.height(), pixels, row_pitch);
}

texture canvas::load_png_texture(const char* name)
{
    std::lock_guard guard(m_lock);
    texture made;
    const QByteArray bytes = read_resource(name);
    // A resource that reads as empty and a missing device both return quietly; only a failed
    // creation below is logged.
    if (bytes.isEmpty() || !m_device)
        return made;
    te::blob block;
    block.assign(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
    if (!made.create(*m_device, pix::image(std::move(block))))
        te::log_line(std::string("canvas: the picture ") + name + " could not be made a texture");
    return made;
}

}  // namespace render
