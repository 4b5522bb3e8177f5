// views/texture_state.cpp: making, loading, drawing and animating one
// element of the media display.
#include "views/texture_state.h"

#include "catalogue/async_strategy.h"
#include "catalogue/cloud_thumbnail_source.h"
#include "catalogue/file_item.h"
#include "catalogue/item_snapshot.h"
#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/global_events.h"
#include "media/codecs.h"
#include "metadata/coded_picture.h"
#include "metadata/property_key.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "views/placeholders.h"

#include <utility>

namespace te {

namespace {

// Keeps one displayed element and takes its picture from a thumbnail or placeholder, through the
// full file, to a texture decoded for the laid-out size. Layout triggers the full load, and
// request_scaled_picture() the decode; both work on the async queue and come back through queue_ui
// to the take functions. As picture and layout can change meanwhile, decoded results are checked
// against picture_serial and the target size. render() turns the accepted surface into a texture
// and cross-fades it with the picture drawn before. Video frames are uploaded straight into the
// texture and end the scaled decoding.
constexpr int shadow_extent = 8;
constexpr int opaque = 255;

render::color white_at(int opacity)
{
    // Maps 0..255 to an alpha of 0..1: 255 gives 1.0 and 51 gives 0.2.
    return {1.0f, 1.0f, 1.0f, static_cast<float>(opacity) / 255.0f};
}

// The texture's corners in the order they are shown when drawn with EXIF
// orientation `orientation`.
pix::quadd corners_for(const render::texture& t, std::int32_t orientation)
{
    const pix::quadd whole = pix::quadd::of_size(t.width(), t.height());
    // Orientation 1 needs no change, and a value outside 1..8 is treated the same way.
    if (orientation < 2 || orientation > 8)
        return whole;
    // EXIF counts from 1 and the enumeration from 0, so orientation 6 becomes value 5.
    return whole.transform(static_cast<pix::orientation::Val>(orientation - 1));
}

// Draws `t` into the screen rectangle `r` with the texture corners `tq`
// (texture pixels) at `opacity`.
void draw_corners(render::canvas& canvas, const render::texture& t, const pix::recti& r, const pix::quadd& tq, int opacity)
{
    // Texture corners are divided by the texture's own size: in a 400 by 300 texture the corner
    // (400, 300) becomes (1, 1).
    canvas.draw_texture_quad(t, pix::quadd::of_rect(r), tq.scaled_to_unit(t.width(), t.height()), white_at(opacity));
}

}  // namespace

texture_state::texture_state(bool animate)
{
    // The period is derived from a random number, so elements made together can fade at different
    // speeds.
    fade.period = fade_period_of(item_random());
    start_fade(animate);
}

void texture_state::start_fade(bool animate)
{
    fade.target = opaque;
    // Without animation the fade starts at its target, and render() then drops the previous
    // picture at its first draw.
    fade.current = animate ? 0 : opaque;
}

std::shared_ptr<texture_state> texture_state::make_for_item(std::shared_ptr<file_item> item, bool animate)
{
    auto element = std::make_shared<texture_state>(animate);
    element->picture = item->thumbnail;
    if (!element->picture.is_complete()) {
        element->picture = load_placeholder_png(static_cast<int>(item->kind));
        element->placeholder = true;
    }
    // The recorded dimensions win over the thumbnail's: a 4000 by 3000 photo keeps that size even
    // while a small thumbnail is shown. If either side is missing or zero, the picture's own size
    // is used.
    const auto [width, height] = item->properties.get_pair(prop::dimensions, {0, 0});
    element->full_size = width > 0 && height > 0
                             ? pix::sizei{width, height}
                             : pix::sizei{static_cast<int>(element->picture.width()),
                                     static_cast<int>(element->picture.height())};
    element->orientation = item->properties.get_int(prop::orientation, 1);
    element->picture_upright = !element->placeholder;  // thumbnails are stored as seen
    element->needs_scaled = true;
    element->full_picture = item->kind == file_kind::photo;
    // Moved last, because the lines above still read from the item.
    element->item = std::move(item);
    return element;
}

std::shared_ptr<texture_state> texture_state::make_for_picture(pix::image picture, bool animate)
{
    auto element = std::make_shared<texture_state>(animate);
    // The size is read before the picture is moved away.
    element->full_size = {static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    element->picture = std::move(picture);
    // Makes render() fit the picture centred and without orientation. There is no item, so
    // request_full_picture() returns at once.
    element->placeholder = true;
    element->needs_scaled = true;
    return element;
}

std::shared_ptr<texture_state> texture_state::make_visualisation(bool animate)
{
    auto element = std::make_shared<texture_state>(animate);
    element->full_size = {300, 300};
    // Keeps render() from making a texture out of the element's picture.
    element->visualisation = true;
    element->needs_scaled = true;
    return element;
}

pix::sizei texture_state::target_size() const
{
    // Uses the rectangle the element is moving to, not where it is now, so one decode serves the
    // whole movement.
    const pix::recti target = to_recti(rectangle.target());
    return {target.width(), target.height()};
}

void texture_state::set_layout_rect(element_services& services, const pix::recti& r)
{
    // Compared before the new rectangle is set, because target_size() reads the old one. Video
    // frames are not decoded to the layout size, so they need no new decode.
    if (pix::sizei{r.width(), r.height()} != target_size() && !video_frames)
        needs_scaled = true;
    rectangle.set(r, services.animate.load(std::memory_order_relaxed));
    // Comes after the rectangle is set, since the decision depends on the new width.
    request_full_picture(services);
}

void texture_state::request_full_picture(element_services& services)
{
    if (!full_picture || !item)
        return;
    const std::uint64_t thumbnail_loaded =
        item->properties.get_date(prop::last_thumbnail_load, date_t()).value();
    const bool changed = last_request < item->modified || last_request < thumbnail_loaded;
    // Before the first request, a picture narrower than the layout is enough reason: 256 pixels in
    // a width of 800 loads, in a width of 200 it does not. After a request only a newer file or
    // thumbnail counts, so a failed load is not repeated at each layout.
    const bool due = requested ? changed
                               : static_cast<int>(picture.width()) < target_size().cx || (placeholder && changed);
    if (due)
        post_full_load(services);
}

void texture_state::reload_full_picture(element_services& services)
{
    // Ignores the dates, but skips elements that never asked for their full picture and those from
    // a cloud listing.
    if (requested && full_picture && item && item->origin != origin_cloud_listing)
        post_full_load(services);
}

void texture_state::post_full_load(element_services& services)
{
    // Both are recorded before the work is queued, so a layout during the load does not post it
    // again.
    requested = true;
    last_request = date_t::now().value();
    if (item->origin == origin_cloud_listing) {
        post_cloud_load(services);
        return;
    }
    // The shared pointer keeps the element alive until the work is done, and the path is copied so
    // the worker need not read the item. The services are captured by reference and must outlive
    // the queued tasks.
    services.async.queue_async([&services, element = shared_from_this(), path = item->path()] {
        pix::image full;
        prop::set properties;
        try {
            pix::codecs reader;
            auto loaded = reader.load_image(path, properties);
            if (!loaded || !loaded->is_complete())
                return;  // the requested flag stays: a new load follows only a change of the file
            full = std::move(*loaded);
        } catch (const std::exception& error) {
            log_exception("void te::texture_state::request_full_picture(te::element_services&)", error);
            return;
        }
        // The file's own orientation: a turn may have changed it since the
        // element was made from the item.
        const std::int32_t orientation = properties.get_int(prop::orientation, 1);
        // The element is changed in the user-interface queue, not on the worker. The lambda is
        // mutable so that the picture can be moved out of it.
        services.async.queue_ui([&services, element, full = std::move(full), orientation]() mutable {
            element->take_full_picture(std::move(full), orientation, services);
        });
    });
}

void texture_state::post_cloud_load(element_services& services)
{
    // The snapshot is taken before queueing, so the worker reads this copy and not the live item.
    services.async.queue_async([&services, element = shared_from_this(), shown = snapshot_of(item)] {
        pix::image full;
        std::int32_t orientation = 1;
        try {
            full = services.cloud.load(shown, cloud_picture_limit.cx, cloud_picture_limit.cy);
            if (!full.is_complete())
                return;  // the requested flag stays: a new load follows only a change of the item
            // The rendition's own EXIF orientation: a service may send the
            // pixels as stored with their orientation, or turned upright.
            pix::codecs reader;
            orientation = reader.picture_orientation(full);
        } catch (const std::exception& error) {
            log_exception("void te::texture_state::request_full_picture(te::element_services&)", error);
            return;
        }
        services.async.queue_ui([&services, element, full = std::move(full), orientation]() mutable {
            element->take_full_picture(std::move(full), orientation, services);
        });
    });
}

void texture_state::take_full_picture(pix::image full, std::int32_t seen_orientation, element_services& services)
{
    // Set before the comparison, since both outcomes draw with the new orientation.
    orientation = seen_orientation;
    // The photo shown, its metadata alone rewritten (a lossless turn
    // changes only its orientation tag): the texture made of its pixels
    // stays and is drawn by the new orientation at once, with no decode.
    if (!picture_upright && !placeholder && (!texture.is_empty() || pending.is_valid())
        && pix::same_coded_picture(picture, full)) {
        // The serial is left alone, so a decode already under way for the same pixels is still
        // accepted.
        picture = std::move(full);
        services.events.layout.set();
        services.events.repaint.set();
        return;
    }
    full_size = {static_cast<int>(full.width()), static_cast<int>(full.height())};
    picture = std::move(full);
    // Makes take_scaled() reject any decode begun from the former picture.
    ++picture_serial;
    // The full picture holds its pixels as stored, so drawn_orientation() now has to apply the
    // orientation instead of undoing it.
    picture_upright = false;
    placeholder = false;
    keep_last_drawn_as_previous();
    needs_scaled = true;
    // Cleared because a decode of the same size must be possible again for the new picture;
    // wants_scaled_request() refuses a size that is still marked as wanted.
    scaled_wanted = {};
    texture.reset();
    pending = {};
    start_fade(services.animate.load(std::memory_order_relaxed));
    services.events.layout.set();
}

bool texture_state::wants_scaled_request() const
{
    const pix::sizei size = target_size();
    // A size equal to scaled_wanted has already been asked for. If 800 by 600 is under way and the
    // layout becomes 640 by 480, a second request is allowed.
    return needs_scaled && picture.is_complete() && size.cx > 0 && size.cy > 0 && size != scaled_wanted;
}

void texture_state::request_scaled_picture(element_services& services)
{
    if (!wants_scaled_request())
        return;
    const pix::sizei size = target_size();
    scaled_wanted = size;
    // The picture, serial and size are captured as they are now, so the result can be matched
    // against the element's later state.
    services.async.queue_async([&services, element = shared_from_this(), copy = picture, serial = picture_serial,
                                size] {
        pix::surface scaled;
        try {
            pix::codecs decoder;
            scaled = decoder.decode_surface_from_image(copy, size);
        } catch (const std::exception& error) {
            log_exception("void te::texture_state::request_scaled_picture(te::element_services&)", error);
        }
        // After a failed decode scaled_wanted stays set, so the same size is not tried again and
        // again.
        if (!scaled.is_valid())
            return;
        services.async.queue_ui([&services, element, size, serial, scaled = std::move(scaled)]() mutable {
            element->take_scaled(size, serial, std::move(scaled), services.events);
        });
    });
}

void texture_state::take_scaled(pix::sizei size, std::uint64_t serial, pix::surface surface, global_events& events)
{
    if (serial != picture_serial)
        return;  // the picture it was decoded from was replaced: its own decode is asked for anew
    if (size == scaled_wanted)
        scaled_wanted = {};  // no decode of this size is in flight any more
    if (size != target_size() || !needs_scaled)
        return;  // laid out anew meanwhile, or a video frame took over: stale
    // Only stored here: making the texture needs a canvas, which render() has.
    pending = std::move(surface);
    needs_scaled = false;
    events.repaint.set();
}

void texture_state::keep_last_drawn_as_previous()
{
    // If the current picture was never drawn, an earlier `previous` stays, so the fade still
    // starts from what was on the screen.
    if (last_drawn.texture.is_empty())
        return;
    previous = std::move(last_drawn);
    last_drawn = {};
}

void texture_state::fade_from(const texture_state& other)
{
    const drawn_picture& shown = other.last_drawn;
    if (shown.texture.is_empty())
        return;
    // The texture is shared, not moved, so the other element can go on drawing it.
    previous.texture = render::texture::share(shown.texture);
    previous.rect = shown.rect;
    previous.corners = shown.corners;
}

void texture_state::render(render::canvas& canvas, bool show_rotated)
{
    const int a = fade.current;
    const pix::recti r = rectangle.rounded();
    if (!r.is_empty()) {
        if (pending.is_valid()) {
            texture = canvas.create_texture(pending);
            pending = {};
        } else if (texture.is_empty() && picture.is_complete() && !visualisation) {
            // No decoded surface has arrived yet, so the texture is made directly from the
            // picture. Clearing needs_scaled makes take_scaled() drop a decode that comes in later
            // for this layout.
            texture = canvas.create_texture(picture, target_size());
            needs_scaled = false;
        }
        if (texture.kind() != render::kind_with_alpha)
            canvas.draw_shadow(pix::quadd::of_rect(r), shadow_extent, a, /*inner_edge=*/false);
        if (placeholder) {
            // A placeholder smaller than the rectangle keeps its size. It is not recorded in
            // last_drawn, so no later fade starts from it.
            const pix::recti fitted = pix::recti::center_fit({texture.width(), texture.height()}, r, /*keep_small=*/true);
            canvas.draw_texture(texture, fitted, {0, 0, texture.width(), texture.height()}, white_at(a));
        } else if (!texture.is_empty()) {
            const pix::quadd corners = corners_for(texture, drawn_orientation(show_rotated));
            draw_corners(canvas, texture, r, corners, a);
            // Recorded at each draw, so that a replacement can fade from exactly this texture,
            // place and orientation.
            last_drawn.texture = render::texture::share(texture);
            last_drawn.rect = r;
            last_drawn.corners = corners;
        }
    }
    if (previous.texture.is_empty())
        return;
    // The new picture fully covers the fade, so the old texture is released.
    if (a == opaque) {
        previous = {};
        return;
    }
    if (previous.texture.kind() != render::kind_with_alpha)
        canvas.draw_shadow(pix::quadd::of_rect(r), shadow_extent, opaque - a, /*inner_edge=*/false);
    // The old picture gets the remaining opacity and is drawn over the new one: at a = 200 it is
    // drawn with 55.
    draw_corners(canvas, previous.texture, previous.rect, previous.corners, opaque - a);
}

void texture_state::update_video_texture(render::media_canvas& sink, const video_frame_buffer& frame,
                                         pix::sizei display_size, element_services& services)
{
    // Without an uploaded frame the size, fade and flags stay as they were.
    if (!sink.upload(texture, frame))
        return;
    if (full_size != display_size) {
        full_size = display_size;
        services.events.layout.set();
    }
    if (placeholder) {
        keep_last_drawn_as_previous();
        start_fade(services.animate.load(std::memory_order_relaxed));
    }
    placeholder = false;
    // Together with video_frames this ends scaled decoding: take_scaled() drops a late still, and
    // set_layout_rect() no longer asks for another.
    needs_scaled = false;
    video_frames = true;
    pending = {};
}

std::int32_t texture_state::drawn_orientation(bool show_rotated) const
{
    const std::int32_t photo = orientation >= 1 && orientation <= 8 ? orientation : 1;
    // These pixels are already turned, so showing them unrotated means undoing the turn: for
    // orientation 6 the inverse is 8.
    if (picture_upright)
        return show_rotated ? 1 : pix::orientation::inverse(photo);
    return show_rotated ? photo : 1;
}

bool texture_state::step()
{
    // Both steps are run before the results are combined; joined directly with ||, a running fade
    // would keep the rectangle from moving.
    const bool faded = fade.step();
    const bool moved = rectangle.step();
    return faded || moved;
}

}  // namespace te
