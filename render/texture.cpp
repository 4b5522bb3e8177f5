// render/texture.cpp: textures from surfaces, pictures and nothing.
#include "render/texture.h"

#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/surface.h"
#include "metadata/image.h"

#include <exception>
#include <utility>

namespace render {

texture::texture(texture&& other) noexcept
{
    *this = std::move(other);
}

texture& texture::operator=(texture&& other) noexcept
{
    if (this == &other)
        return *this;
    m_texture = std::move(other.m_texture);
    m_slot = std::move(other.m_slot);
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_kind = other.m_kind;
    other.reset();
    return *this;
}

bool texture::create(gpu_backend_i& device, const pix::surface& picture)
{
    if (!picture.is_valid())
        return false;
    const auto format = picture.has_alpha ? texture_format::bgra : texture_format::bgrx;
    auto made = device.create_texture(picture.width, picture.height, format, picture.pixels.data(),
                                      picture.stride);
    if (!made)
        return false;
    m_texture = std::move(made);
    m_width = picture.width;
    m_height = picture.height;
    m_kind = picture.has_alpha ? kind_with_alpha : kind_opaque;
    return true;
}

bool texture::create_empty(gpu_backend_i& device, pix::sizei size, int kind)
{
    const auto format = kind == kind_with_alpha ? texture_format::bgra : texture_format::bgrx;
    auto made = device.create_texture(size.cx, size.cy, format, nullptr, 0);
    if (!made)
        return false;
    m_texture = std::move(made);
    m_width = size.cx;
    m_height = size.cy;
    m_kind = kind;
    return true;
}

bool texture::create(gpu_backend_i& device, const pix::image& picture)
{
    if (!picture.is_complete())
        return false;
    try {
        pix::codecs decoder;
        return create(device, decoder.image_to_surface(picture));
    } catch (const std::exception& error) {
        te::log_exception("bool render::texture::create(render::gpu_backend_i&, const pix::image&)", error);
        return false;
    }
}

bool texture::create(gpu_backend_i& device, const pix::image& picture, pix::sizei limit)
{
    if (!picture.is_complete())
        return false;
    try {
        pix::codecs decoder;
        return create(device, decoder.decode_surface_from_image(picture, limit));
    } catch (const std::exception& error) {
        te::log_exception("bool render::texture::create(render::gpu_backend_i&, const pix::image&, sizei)", error);
        return false;
    }
}

texture texture::cell_of(std::shared_ptr<gpu_texture> page, const pix::recti& cell, int kind,
                         std::shared_ptr<atlas_slot> slot)
{
    texture made;
    made.m_texture = std::move(page);
    made.m_slot = std::move(slot);
    made.m_x = cell.left;
    made.m_y = cell.top;
    made.m_width = cell.width();
    made.m_height = cell.height();
    made.m_kind = kind;
    return made;
}

void texture::reset()
{
    m_texture.reset();
    m_slot.reset();
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
    m_kind = 0;
}

}  // namespace render
