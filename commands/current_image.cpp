#include "commands/current_image.h"

#include "catalogue/file_item.h"
#include "foundation/error_log.h"
#include "media/codecs.h"
#include "platform/file_system.h"
#include "shell/cloud_providers.h"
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
        const pix::sizei largest = size.cx > 0 && size.cy > 0 ? size : pix::sizei{1920, 1080};
        const auto frame = decoder.decode.grab_frame(*decoder.format, largest, numerator, position_steps);
        if (!frame)
            return {};
        pix::codecs pictures;
        return pictures.surface_to_image(*frame);
    } catch (const std::exception& failure) {
        log_exception("te::with_current_image", failure);
        return {};
    }
}

// The picture of the file at `path` as it is stored (camera RAW and PSD
// converted); empty when it cannot be read. Any thread.
pix::image file_picture(const file_path& path)
{
    try {
        pix::codecs pictures;
        prop::set ignored;
        auto picture = pictures.load_image(path, ignored);
        if (!picture || !picture->is_complete())
            return {};
        return std::move(*picture);
    } catch (const std::exception& failure) {
        log_exception("te::with_current_image", failure);
        return {};
    }
}

// The original of item `id` of the online account `key`, fetched by the
// account's provider into a temporary file, read and the file removed;
// empty when the service did not give it. An async worker: the fetch
// blocks.
pix::image cloud_picture(const settings& options, const std::string& key, const std::string& id)
{
    const file_path temporary = file_path::temp("jpg");
    if (temporary.name().empty())
        return {};
    pix::image picture;
    try {
        if (download_cloud_item(cloud_accounts(options), options.cloud_providers(), key, id, temporary, {}))
            picture = file_picture(temporary);
    } catch (const std::exception& failure) {
        log_exception("te::with_current_image", failure);
    }
    (void)platform::delete_file(temporary.str());
    return picture;
}

// Hands `picture` to `done` on the user-interface thread, when it is whole.
void hand_over(view_state& state, const std::function<void(pix::image)>& done, pix::image picture)
{
    if (!picture.is_complete())
        return;
    state.queue_ui([done, picture = std::move(picture)] { done(picture); });
}

}  // namespace

void with_current_image(view_state& state, std::function<void(pix::image)> done)
{
    media_display& media = state.media();
    const std::shared_ptr<file_item> shown = media.shown_item();
    if (shown && media.is_open() && media.info().has_video) {
        // The frame the player shows, as it shows it; a new decoder at the
        // last position only when the player has no frame to give (a cover
        // picture it never decoded): that one would land on the next frame.
        const av_media_info& info = media.info();
        state.playback().capture_shown_frame(
            [&state, done = std::move(done), path = shown->path(), position = media.last_position(),
             start = info.start, end = info.end, size = info.display_size](pix::image shot) {
                if (shot.is_complete()) {
                    done(shot);
                    return;
                }
                state.queue_async([&state, done, path, position, start, end, size] {
                    hand_over(state, done, frame_picture(path, position, start, end, size));
                });
            });
        return;
    }
    // What the display holds for a photo may still be its thumbnail or a
    // placeholder: the picture is read from the file, or fetched from the
    // service for an item of an online listing.
    const auto photo = std::dynamic_pointer_cast<file_item>(state.selection().focus());
    if (!photo || photo->kind != file_kind::photo)
        return;
    if (photo->origin == origin_cloud_listing) {
        state.queue_async([&state, done = std::move(done), key = photo->folder.str(),
                           id = std::string(photo->cloud_id.c_str())] {
            hand_over(state, done, cloud_picture(state.options(), key, id));
        });
        return;
    }
    if (photo->origin != origin_local)
        return;
    state.queue_async([&state, done = std::move(done), path = photo->path()] {
        hand_over(state, done, file_picture(path));
    });
}

}  // namespace te
