// views/texture_state.h: one element of the media display: the picture of
// an item (its thumbnail, or a placeholder standing in, later its full
// picture), a picture of its own (a placeholder), the shown video's frames,
// or the place where the sound's spectrum is drawn. It owns the textures
// it draws, has its picture decoded at its laid-out size on the async
// workers, loads a photo's full picture when the layout is wider than what
// it has, cross-fades from the picture it replaces and glides to where the
// layout puts it.
//
// Invariants:
//  1. Made only through the make_* functions (std::make_shared): posted
//     work holds a shared pointer, so an element outlives jobs that still
//     refer to it.
//  2. A scaled decode is posted once per wanted size: `scaled_wanted` is
//     the size asked for last; a timer tick posts again only when the
//     target size changed, and a result for any other size than the target,
//     or of a picture replaced since it was asked for (the thumbnail's,
//     once the photo itself has loaded), is dropped.
//  3. The fade follows the one animation rule of the views: with
//     animations on (the run's switch, app_context::animate) a new picture
//     fades in from 0 to 255, with animations off it shows at 255 at once.
//
// User-interface thread only, except the decode and load jobs, which touch
// copies (the picture, the size) and a shared pointer to the element and
// hand their results back through the user-interface queue.
#pragma once

#include "catalogue/animated_rect.h"
#include "catalogue/drawable_item.h"
#include "media/geometry.h"
#include "media/surface.h"
#include "metadata/image.h"
#include "render/texture.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace render {
class canvas;
class media_canvas;
}  // namespace render

namespace te {

class async_strategy;
class cloud_thumbnail_source_i;
struct video_frame_buffer;
class file_item;
class global_events;

// What an element posts work through, signals and follows: the async
// workers, the user-interface queue, the repaint and layout events, the
// run's animation switch (app_context::animate), and the pictures of cloud
// listing items (their online service's renditions). All outlive every
// element and job.
struct element_services {
    async_strategy& async;
    global_events& events;
    const std::atomic<bool>& animate;
    cloud_thumbnail_source_i& cloud;
};

// A picture drawn once: its texture (shared with the batches), where and
// with which texture corners.
struct drawn_picture {
    render::texture texture;
    pix::recti rect;
    pix::quadd corners;
};

struct texture_state : std::enable_shared_from_this<texture_state> {
    // The largest rendition a cloud listing item's full picture is asked
    // for (its service fits the picture into it).
    static constexpr pix::sizei cloud_picture_limit{1920, 1080};

    // Each make_* starts the fade by invariant 3 with `animate`, the run's
    // animation switch.

    // The element of `item`: its thumbnail, or the placeholder of its kind
    // when the thumbnail is incomplete (placeholder flag set); the full size
    // from its Dimensions (else the picture's size), its orientation 1-8
    // (else 1); the full-picture flag for photos.
    static std::shared_ptr<texture_state> make_for_item(std::shared_ptr<file_item> item, bool animate);
    // The element of a picture of its own (a placeholder): full size is the
    // picture's, placeholder flag set.
    static std::shared_ptr<texture_state> make_for_picture(pix::image picture, bool animate);
    // The place of the sound's spectrum: no picture, full size 300 x 300.
    static std::shared_ptr<texture_state> make_visualisation(bool animate);

    // ---- Layout and loading.

    // The layout put the element at `r`: a new size wants a new scaled
    // picture (unless video frames fill the texture); the place glides there (jumps when never placed or when
    // animations are off); then request_full_picture.
    void set_layout_rect(element_services& services, const pix::recti& r);
    // Posts the decode of the picture at the target size to the async
    // workers when it is still wanted and not asked for at that size yet
    // (invariant 2). Each timer tick calls it.
    void request_scaled_picture(element_services& services);
    // True when request_scaled_picture would post a decode now.
    bool wants_scaled_request() const;
    // Posts the load of a photo's full picture when it is due: not asked
    // before and the layout is wider than the picture, or a placeholder
    // stands in; asked before only when the file or its thumbnail changed
    // since. A local photo is read from its file; a photo of a cloud
    // listing is its service's rendition of at most 1920 x 1080
    // (cloud_picture_limit). A picture that does not load leaves the
    // element as it is.
    void request_full_picture(element_services& services);
    // Posts the load of a photo's full picture again now, when one was
    // asked for before: its file was just rewritten (a turn), and the list
    // that would tell is still to be read again.
    void reload_full_picture(element_services& services);

    // ---- Drawing (the canvas takes its own lock).

    // Draws the element at its current place with opacity `fade`: the
    // texture (made from the pending surface or the picture first), fitted
    // and centred for placeholders, else turned by the orientation while
    // `show_rotated`; a shadow unless the texture has alpha; then the
    // previous picture fading out (dropped once the fade is 255).
    void render(render::canvas& canvas, bool show_rotated);
    // Puts a converted video frame into the texture (through `sink`, which
    // remakes it when the frame's size or kind changed); the full size
    // becomes the video's `display_size` (asking for a layout when it
    // changed); a thumbnail shown so far fades out under the first frame.
    void update_video_texture(render::media_canvas& sink, const video_frame_buffer& frame, pix::sizei display_size,
                              element_services& services);
    // One animation tick of the fade and the place; true when either moved.
    bool step();

    // The EXIF orientation (1..8) `picture` is drawn with: the photo's own
    // while `show_rotated` (1 without), counted from how the picture is
    // stored, so an upright thumbnail draws as it is while turned pictures
    // are shown, and turned back to the stored frame while they are not.
    std::int32_t drawn_orientation(bool show_rotated) const;

    // The picture that was drawn last becomes the one fading out.
    void keep_last_drawn_as_previous();
    // Takes `other`'s last-drawn picture as the one to fade out from.
    void fade_from(const texture_state& other);

    // ---- Data (see the file comment).

    render::texture texture;            // drawn now
    pix::surface pending;               // decoded at the laid-out size, waiting to become the texture
    pix::image picture;                 // the encoded picture shown
    pix::sizei full_size;                    // what the element stands for (aspect of the layout)
    std::int32_t orientation = 1;       // the photo's EXIF orientation 1-8
    bool picture_upright = false;       // `picture` is the item's thumbnail, turned upright when it was read
    drawn_picture last_drawn;           // what render drew last (texture shared)
    drawn_picture previous;             // the picture fading out
    item_fade fade;                     // opacity 0-255
    animated_rect rectangle;            // its place on the view
    std::uint64_t last_request = 0;     // FILETIME of the last full-picture request; 0 never
    std::uint64_t picture_serial = 0;   // counts the pictures shown; a scaled decode belongs to one
    std::shared_ptr<file_item> item;    // empty for placeholders and the visualisation
    pix::sizei scaled_wanted;                // the size of the decode asked for last; 0 x 0 none
    bool visualisation = false;         // the place where the sound's spectrum is drawn
    bool placeholder = false;           // the picture is a placeholder or a stand-in thumbnail
    bool needs_scaled = false;          // a picture at the laid-out size must still be made
    bool full_picture = false;          // a photo: its full picture may be loaded
    bool requested = false;             // a full-picture load was started
    bool video_frames = false;          // the texture holds the video's frames (never a decoded picture again)

    // Use the make_* functions: the fade starts as invariant 3 says.
    explicit texture_state(bool animate);

private:
    // The scaled decode of `size` of the picture numbered `serial` arrived
    // with `surface`; one of a picture replaced meanwhile is dropped.
    void take_scaled(pix::sizei size, std::uint64_t serial, pix::surface surface, global_events& events);
    // The full picture arrived, seen at `seen_orientation` (its file's, or
    // its rendition's own): it replaces the shown one (decoded anew, faded
    // in), or, with the same coded picture as the full picture shown (a
    // lossless turn), only takes its place: the texture stays.
    void take_full_picture(pix::image full, std::int32_t seen_orientation, element_services& services);
    pix::sizei target_size() const;
    // Posts the load of the full picture of `item`: its file, or its
    // service's rendition for a cloud listing item.
    void post_full_load(element_services& services);
    // Posts the load of a cloud listing item's rendition (cloud_picture_limit),
    // turned by its own EXIF orientation; one that does not load or throws
    // (logged) leaves the element as it is.
    void post_cloud_load(element_services& services);
    // The fade of a new picture (invariant 3).
    void start_fade(bool animate);
};

}  // namespace te
