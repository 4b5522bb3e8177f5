// views/color_preview.h: the photo editor's colour-adjusted picture, built
// off the user-interface thread at the size the view shows.
//
// The first job of a picture decodes it fitted into the view (a JPEG
// reduced while decoding) and hands that decoded copy back with its
// result, so later slider steps only adjust colours. Every request is
// stamped with a generation; a result is taken only when its stamp is
// still the newest, so a slow early job never overwrites a later one, and
// nothing of a previous picture survives set_picture; a job whose request
// was overtaken before it started does no work at all, so a fast slider
// drag never queues up a decode per step. All seven colour values at 0
// post no job and clear the preview.
//
// Threads: the object lives on the user-interface thread and posts through
// a job_poster_i; build_color_preview and the jobs run on any thread and
// touch only their own copies.
#pragma once

#include "media/geometry.h"
#include "media/image_edits.h"
#include "media/surface.h"
#include "metadata/image.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace te {

// How the preview gets work off the user-interface thread and back.
class job_poster_i {
public:
    virtual ~job_poster_i() = default;
    // Runs `job` on a worker thread.
    virtual void post_job(std::function<void()> job) = 0;
    // Runs `task` on the user-interface thread.
    virtual void post_ui(std::function<void()> task) = 0;
};

// `source` with the colour values of `edits` applied: the same size and
// alpha; invalid when `source` is.
pix::surface build_color_preview(const pix::surface& source, const pix::image_edits& edits);

class color_preview {
public:
    // Called on the user-interface thread after a new preview was taken.
    explicit color_preview(job_poster_i& poster, std::function<void()> changed = {});
    ~color_preview();
    color_preview(const color_preview&) = delete;
    color_preview& operator=(const color_preview&) = delete;

    // The picture to adjust, fitted into `view`; drops the preview, the
    // decoded copy and any result still on its way.
    void set_picture(const pix::image& picture, pix::sizei view);
    // Drops everything (no picture).
    void clear() { set_picture({}, {}); }

    // Asks for the preview of `edits`' colour values: posts a job when any
    // is non-zero (true), else drops the preview and posts nothing (false).
    bool request(const pix::image_edits& edits);

    // The newest preview taken; invalid when there is none.
    const pix::surface& preview() const { return m_preview; }
    // The generation of the newest request.
    std::uint64_t generation() const { return m_state->generation.load(); }

private:
    struct shared_state {
        // Written on the user-interface thread, read by the jobs.
        std::atomic<std::uint64_t> generation = 0;
        // The picture fitted into the view; invalid until decoded. User-
        // interface thread only.
        pix::surface decoded;
    };

    void take(std::uint64_t stamp, pix::surface decoded, pix::surface result);

    job_poster_i& m_poster;
    std::function<void()> m_changed;
    // Watched by the tasks that come back, which find it gone (expired)
    // once the object is destroyed; `m_poster` must outlive every job.
    std::shared_ptr<shared_state> m_state;
    pix::image m_picture;
    std::uint64_t m_picture_stamp = 0;  // the generation set_picture made
    pix::sizei m_view;
    pix::surface m_preview;
};

}  // namespace te
