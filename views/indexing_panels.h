// views/indexing_panels.h: the two notices the thumbnail grid draws over
// its content:
//  - indexing_control, shown while indexing passes run: a title with the
//    number of folders being indexed and the progress, a short
//    explanation, and two links: "Please index later" (the running scan
//    stops at its next file) and, when the program has a settings view,
//    "Show settings" (opens it);
//  - searching_control, a short text ("Searching...") in a yellow box
//    while a search is answered, faded with the browsing state's fades.
// Both are owned by the grid and live as long as it. The counters they
// read are atomics that the indexing thread writes; a stale value only
// delays the next update by a tick. User-interface thread only.
#pragma once

#include "views/view_control.h"

#include <memory>
#include <string>

namespace te {

struct indexing_progress;
struct job_counters;

// The title of the indexing notice: "Indexing" while no folder count is
// known (0 or less), "Indexing %d folders" without a percent (-1), else
// "Indexing %d folders (%d%%)".
std::string indexing_title(int folders, int percent);

class indexing_control final : public view_control {
public:
    // Reads whether indexing runs from `jobs` and the figures from
    // `progress` (both outlive the panel); builds the elements and the
    // title ("Indexing"). "Please index later" sets progress.index_later.
    indexing_control(view_host_i& host, const job_counters& jobs, indexing_progress& progress);

    // True while an indexing pass runs.
    bool is_visible() const override;

    // One timer tick of the owning view: percent = files read * 100 / files
    // to read (kept when there are none), folders = folders found, and why
    // the metadata cache could not store its rows (jobs); when any of them
    // changed, the title and the explanation are set and the layout asked
    // for (update). True when it changed.
    bool tick();

    // Sets the title and the explanation (with the cache's write failure
    // below it, when there is one) from the stored figures and asks for a
    // new layout.
    void update();

    int percent() const { return m_percent; }
    int folders() const { return m_folders; }
    const std::string& title() const { return m_title; }
    // The cache's write failure shown; "" for none.
    const std::string& failure() const { return m_failure; }

private:
    const job_counters& m_jobs;
    indexing_progress& m_progress;
    int m_percent = -1;  // -1: not reported
    int m_folders = -1;  // 0 or less: not reported
    std::string m_title;
    std::string m_failure;  // the cache's write failure shown
};

class searching_control final : public view_control {
public:
    searching_control(view_host_i& host, std::string text) : view_control(host), m_text(std::move(text)) {}

    bool is_visible() const override { return m_visible; }
    void set_visible(bool visible) { m_visible = visible; }

    // Stores the bounds only: the text is not laid out as elements.
    void layout(const ui::measure_context& context, const pix::recti& bounds) override;

    // The text's size (title font, centred) at the available width less
    // 16, plus 16 each way.
    pix::sizei measure(const ui::measure_context& context, pix::sizei available) override;

    // Draws nothing while the smallest of the searching, controls and items
    // fades is 0; otherwise the bounds in the notice yellow (238, 221, 34;
    // centre 1.1 times brighter) at 3/4 of that opacity and the text,
    // centred in the title font, in the text colour 17 at that opacity.
    void draw(render::canvas& target);

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    bool m_visible = false;
};

}  // namespace te
