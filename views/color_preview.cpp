// views/color_preview.cpp: the generation-stamped colour preview.
#include "views/color_preview.h"

#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/color_adjust.h"

#include <exception>
#include <memory>
#include <utility>

namespace te {

namespace {

// The picture decoded fitted into `view`; invalid when it does not decode.
pix::surface decode_for_view(const pix::image& picture, pix::sizei view)
{
    pix::codecs codecs;
    pix::surface decoded = codecs.decode_surface_from_image(picture, view);
    if (!decoded.is_valid())
        return {};
    auto fitted = codecs.resample(decoded, view);
    if (!fitted)
        return decoded;
    return std::move(*fitted);
}

}  // namespace

pix::surface build_color_preview(const pix::surface& source, const pix::image_edits& edits)
{
    if (!source.is_valid())
        return {};
    auto table = std::make_unique<pix::tone_table>();
    pix::build_tone_curve(edits.brightness, edits.contrast, edits.darks, edits.midtones, edits.lights,
                          edits.saturation, edits.vibrance, *table);
    pix::surface out;
    // An invalid surface is still handed to `take`, so a failed allocation ends with an empty
    // preview rather than an old one.
    if (!out.allocate(source.width, source.height, source.has_alpha))
        return {};
    pix::adjust_colors(*table, source, out.pixels.data(), out.stride);
    return out;
}

color_preview::color_preview(job_poster_i& poster, std::function<void()> changed)
    : m_poster(poster), m_changed(std::move(changed)), m_state(std::make_shared<shared_state>())
{
}

color_preview::~color_preview() = default;

void color_preview::set_picture(const pix::image& picture, pix::sizei view)
{
    // Raising the generation first makes the stamps of all jobs still running too old. The number
    // is kept so `take` can tell this picture's jobs from those of the one before.
    m_picture_stamp = ++m_state->generation;
    m_state->decoded = {};
    m_picture = picture;
    m_view = view;
    m_preview = {};
}

bool color_preview::request(const pix::image_edits& edits)
{
    // Counted even when no job follows: moving the sliders back to zero must also outdate a job
    // that is still working.
    const std::uint64_t stamp = ++m_state->generation;
    if (!edits.changes_colors() || !m_picture.is_complete()) {
        m_preview = {};
        return false;
    }
    // The job runs on copies and reaches the poster through its own pointer; `this` is used only
    // in the returning task, after the weak pointer has shown on the user-interface thread that
    // the object still exists.
    std::weak_ptr<shared_state> weak = m_state;
    job_poster_i* poster = &m_poster;
    m_poster.post_job([this, poster, weak, stamp, edits, decoded = m_state->decoded, picture = m_picture,
                       view = m_view]() {
        try {
            if (const std::shared_ptr<shared_state> now = weak.lock(); !now || now->generation.load() != stamp)
                return;  // overtaken by a later request (or the object is gone): its job does the work
            pix::surface source = decoded.is_valid() ? decoded : decode_for_view(picture, view);
            pix::surface result = build_color_preview(source, edits);
            poster->post_ui([this, weak, stamp, source = std::move(source), result = std::move(result)]() mutable {
                if (weak.lock())
                    take(stamp, std::move(source), std::move(result));
            });
        } catch (const std::exception& e) {
            log_exception("void te::color_preview::request(const pix::image_edits &)", e);
        }
    });
    return true;
}

// Judges the decoded copy and the result apart. With the picture set at generation 5 and requests
// 6 and 7, a late job 6 can still leave its decoded copy if none is held (6 > 5), but its result
// is dropped (6 is not 7); a job 4 of the previous picture leaves neither.
void color_preview::take(std::uint64_t stamp, pix::surface decoded, pix::surface result)
{
    if (decoded.is_valid() && !m_state->decoded.is_valid() && stamp > m_picture_stamp)
        m_state->decoded = std::move(decoded);
    if (stamp != m_state->generation)
        return;
    m_preview = std::move(result);
    if (m_changed)
        m_changed();
}

}  // namespace te
