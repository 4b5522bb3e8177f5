// shell/media_previews.cpp: single video frames decoded on the
// media-preview thread: the grid's hover preview (the frame under the
// pointer becomes the item's thumbnail) and the scrubber's preview.
#include "shell/media_playback.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/date.h"
#include "foundation/error_log.h"
#include "media/jpeg_encoder.h"
#include "metadata/property_key.h"
#include "shell/media_display.h"
#include "shell/media_queues.h"
#include "shell/preview_decoder.h"

#include <algorithm>

namespace te {

namespace {

constexpr int hover_side = 256;     // the hover preview fits 256 x 256
constexpr int scrubber_side = 160;  // the scrubber preview fits 160 x 160
constexpr int hover_quality = 90;
// Scrubber offsets below this many pixels show the start.
constexpr int scrubber_start_zone = 5;

// The frame of the file at `path` at offset / width of its length, fitted
// into side x side; invalid when there is none. Preview thread.
pix::surface grab_at(latest_preview::decoder_slot& slot, const file_path& path, int offset, int width, int side)
{
    av_format_decoder* decoder = video_decoder_for(slot, path);
    if (!decoder)
        return {};
    platform::result<pix::surface> frame =
        decoder->decode.grab_frame(*decoder->format, {side, side}, offset, std::max(width, 1));
    return frame ? std::move(*frame) : pix::surface();
}

}  // namespace

int scrubber_offset(int offset, int width)
{
    const int clamped = std::clamp(offset, 0, std::max(width, 0));
    return clamped < scrubber_start_zone ? 0 : clamped;
}

void media_playback::grab_hover_preview(const std::shared_ptr<file_item>& item, int offset, int width)
{
    if (crash_listed(*item))
        return;  // its grid picture stays the desktop's thumbnail
    m_queues.queue_media_preview([this, item, path = item->path(), offset, width](latest_preview::decoder_slot& slot) {
        const pix::surface frame = grab_at(slot, path, offset, width, hover_side);
        if (!frame.is_valid())
            return;
        pix::image picture;
        try {
            pix::jpeg_encoder encoder;
            picture = pix::image(encoder.encode(frame.width, frame.height, frame.stride, frame.pixels.data(),
                                                hover_quality));
        } catch (const std::exception& error) {
            log_exception("void te::media_playback::grab_hover_preview(...)", error);
            return;
        }
        m_async.queue_ui([this, item, picture] {
            item->set_thumbnail(picture, item->modified);
            prop::set changed = item->properties;
            changed.set_date(prop::last_scan, date_t::now());
            item->set_properties(changed);
            m_index.update_item(*item);
            m_context.events.repaint.set();
        });
    });
}

void media_playback::grab_preview_frame(int offset, int width, std::function<void()> done)
{
    const std::shared_ptr<file_item>& shown = m_media.shown_item();
    if (!m_media.info().has_video || !shown || shown->origin != origin_local || crash_listed(*shown))
        return;
    const int at = scrubber_offset(offset, width);
    m_queues.queue_media_preview([this, path = shown->path(), at, width,
                                  done = std::move(done)](latest_preview::decoder_slot& slot) {
        const pix::surface frame = grab_at(slot, path, at, width, scrubber_side);
        if (!frame.is_valid())
            return;
        m_async.queue_ui([this, frame, done] {
            m_preview_frame = frame;
            if (done)
                done();
        });
    });
}

void media_playback::release_preview_decoder()
{
    close_preview_decoder();
}

}  // namespace te
