#include "commands/current_image.h"

#include "catalogue/file_item.h"
#include "foundation/error_log.h"
#include "media/codecs.h"
#include "shell/preview_decoder.h"
#include "shell/view_state.h"

#include <algorithm>
#include <cmath>

namespace te {
namespace {

// The fraction of the file's length the grabber seeks to.
constexpr int position_steps = 1000000;

// The frame at `position` seconds of a video of `start`..`end` seconds,
// as a JPEG of `size`; empty when it cannot be decoded. Any thread.
pix::image frame_picture(const file_path& path, double position, double start, double end, pix::sizei size)
{
    try {
        av_format_decoder decoder;
        if (!decoder.open(path) || !decoder.has_video())
            return {};
        const double length = end - start;
        const int numerator = length > 0 ? static_cast<int>(std::lround(
                                               std::clamp((position - start) / length, 0.0, 1.0) * position_steps))
                                         : 0;
        pix::surface frame;
        const pix::sizei largest = size.cx > 0 && size.cy > 0 ? size : pix::sizei{1920, 1080};
        if (!decoder.decode.grab_frame(*decoder.format, frame, largest, numerator, position_steps))
            return {};
        pix::codecs pictures;
        return pictures.surface_to_image(frame);
    } catch (const std::exception& failure) {
        log_exception("te::with_current_image", failure);
        return {};
    }
}

}  // namespace

void with_current_image(view_state& state, std::function<void(pix::image)> done)
{
    media_display& media = state.media();
    const std::shared_ptr<file_item> shown = media.shown_item();
    if (shown && media.is_open() && media.info().has_video) {
        const av_media_info& info = media.info();
        state.queue_async([&state, done = std::move(done), path = shown->path(), position = media.last_position(),
                           start = info.start, end = info.end, size = info.display_size] {
            pix::image picture = frame_picture(path, position, start, end, size);
            if (!picture.is_complete())
                return;
            state.queue_ui([done, picture = std::move(picture)] { done(picture); });
        });
        return;
    }
    // What the display holds for a photo may still be its thumbnail or a
    // placeholder: the picture is read from the file.
    const auto photo = std::dynamic_pointer_cast<file_item>(state.selection().focus());
    if (!photo || photo->kind != file_kind::photo || photo->origin != origin_local)
        return;
    state.queue_async([&state, done = std::move(done), path = photo->path()] {
        pix::image picture;
        try {
            pix::codecs pictures;
            prop::set ignored;
            if (!pictures.load_image(path, picture, ignored) || !picture.is_complete())
                return;
        } catch (const std::exception& failure) {
            log_exception("te::with_current_image", failure);
            return;
        }
        state.queue_ui([done, picture = std::move(picture)] { done(picture); });
    });
}

}  // namespace te
