// render/texture.cpp: textures from surfaces, pictures and nothing.
#include "render/texture.h"

#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/surface.h"
#include "metadata/image.h"

#include <cerrno>
#include <exception>
#include <string>
#include <utility>

namespace render {
namespace {

// Fills texture values from raw surfaces, encoded pictures, no data at all, or a cell of an atlas
// page. Encoded pictures go through a decoder and then the surface path, so pixels are uploaded in
// one place. The create functions change the members only once the GPU object exists and report
// failures as results with an errno code. Ownership rests on shared pointers to the texture and,
// for a cell, its slot.
constexpr const char* create_place =
    "class platform::result<void> __thiscall render::texture::create(class render::gpu_backend_i &,const class pix::image &)";
constexpr const char* create_fitted_place =
    "class platform::result<void> __thiscall render::texture::create(class render::gpu_backend_i &,const class pix::image &,struct sizei)";

// The failure of a texture of `width` x `height` pixels that the GPU refused.
platform::result<void> texture_refused(int width, int height)
{
    // The backend's null result carries no reason, so a refusal is reported as lack of memory,
    // with the size asked for.
    return platform::result<void>::failure(
        ENOMEM, "the GPU refuses a texture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

}  // namespace

texture::texture(texture&& other) noexcept
{
    *this = std::move(other);
}

texture& texture::operator=(texture&& other) noexcept
{
    // Without this check, the reset of other below would empty the value itself.
    if (this == &other)
        return *this;
    m_texture = std::move(other.m_texture);
    m_slot = std::move(other.m_slot);
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_kind = other.m_kind;
    // Moved-from shared pointers are null already, but place, size and kind are plain numbers and
    // would go on describing a picture that is gone.
    other.reset();
    return *this;
}

platform::result<void> texture::create(gpu_backend_i& device, const pix::surface& picture)
{
    if (!picture.is_valid())
        return platform::result<void>::failure(EINVAL, "the surface holds no picture");
    const auto format = picture.has_alpha ? texture_format::bgra : texture_format::bgrx;
    // Held in a local until it is known to exist, so a refusal leaves the old picture drawable.
    auto made = device.create_texture(picture.width, picture.height, format, picture.pixels.data(),
                                      picture.stride);
    if (!made)
        return texture_refused(picture.width, picture.height);
    m_texture = std::move(made);
    m_width = picture.width;
    m_height = picture.height;
    m_kind = picture.has_alpha ? kind_with_alpha : kind_opaque;
    return {};
}

platform::result<void> texture::create_empty(gpu_backend_i& device, pix::sizei size, int kind)
{
    // Kind 3 also lands on BGRX, which has the same four bytes per pixel; the kind stored below is
    // what tells the two apart.
    const auto format = kind == kind_with_alpha ? texture_format::bgra : texture_format::bgrx;
    auto made = device.create_texture(size.cx, size.cy, format, nullptr, 0);
    if (!made)
        return texture_refused(size.cx, size.cy);
    m_texture = std::move(made);
    m_width = size.cx;
    m_height = size.cy;
    m_kind = kind;
    return {};
}

platform::result<void> texture::create(gpu_backend_i& device, const pix::image& picture)
{
    if (!picture.is_complete())
        return platform::result<void>::failure(EINVAL, "the picture is incomplete");
    try {
        pix::codecs decoder;
        // The try covers decoding and upload, and standard exceptions end as EIO. A decoder that
        // gives up without throwing yields an invalid surface, which create_decoded reports as
        // EBADMSG.
        return create_decoded(device, decoder.image_to_surface(picture));
    } catch (const std::exception& error) {
        te::log_exception(create_place, error);
        return platform::result<void>::failure(EIO, error.what());
    }
}

platform::result<void> texture::create(gpu_backend_i& device, const pix::image& picture, pix::sizei limit)
{
    if (!picture.is_complete())
        return platform::result<void>::failure(EINVAL, "the picture is incomplete");
    try {
        pix::codecs decoder;
        return create_decoded(device, decoder.decode_surface_from_image(picture, limit));
    } catch (const std::exception& error) {
        te::log_exception(create_fitted_place, error);
        return platform::result<void>::failure(EIO, error.what());
    }
}

platform::result<void> texture::create_decoded(gpu_backend_i& device, const pix::surface& decoded)
{
    // Checked ahead of create(), which would report the same surface as EINVAL, a wrong argument
    // rather than bad picture data.
    if (!decoded.is_valid())
        return platform::result<void>::failure(EBADMSG, "the picture does not decode");
    return create(device, decoded);
}

texture texture::share(const texture& t)
{
    texture copy;
    copy.m_texture = t.m_texture;
    // Sharing the slot as well keeps a cell's hold on its page while either value lives.
    copy.m_slot = t.m_slot;
    copy.m_x = t.m_x;
    copy.m_y = t.m_y;
    copy.m_width = t.m_width;
    copy.m_height = t.m_height;
    copy.m_kind = t.m_kind;
    return copy;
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
    // Gives up this value's hold only; shared values and batches that hold the GPU texture keep it
    // alive.
    m_texture.reset();
    m_slot.reset();
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
    m_kind = 0;
}

}  // namespace render
