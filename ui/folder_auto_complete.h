// ui/folder_auto_complete.h: the suggestions of a destination folder
// entry. With nothing typed: the recent destinations (the most recent
// first), then the root locations. With a typed path (a text starting with
// '/'): the known folders whose path holds every typed word, the direct
// sub-folders of a typed existing folder 10 points up. With a typed name:
// the known folders whose last element matches it (a one-letter name its
// first letter). Known folders are the root locations and the folders of
// indexed items, scored by how often they were found plus their item
// count; at most 12 lines, best first.
//
// Listing a typed folder runs off the user-interface thread, so a slow or
// vanished folder never holds up typing: the lines are offered at once and
// again with the sub-folders when the listing comes back; an answer for a
// text that was typed over meanwhile is dropped, and a listing whose text
// was typed over before a worker took it up is not made at all.
// User-interface thread only, except the listing task.
#pragma once

#include "foundation/text_parts.h"
#include "ui/suggestion_source.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

// What the folder suggestions need of the browsing state.
class folder_places_i {
public:
    virtual ~folder_places_i() = default;
    // The root locations (a folder found twice is listed twice).
    virtual std::vector<std::string> root_folders() = 0;
    // Each folder holding indexed items, with how many it holds.
    virtual std::unordered_map<std::string, int> indexed_item_folders() = 0;
    // Whether hidden folders are listed (the "Hidden" setting).
    virtual bool show_hidden() = 0;
    // Runs `task` on the user-interface thread, later.
    virtual void queue_ui(std::function<void()> task) = 0;
    // Runs `task` on a worker thread.
    virtual void queue_listing(std::function<void()> task) = 0;
};

inline constexpr std::size_t max_folder_lines = 12;

class folder_auto_complete final : public suggestion_source_i,
                                   public std::enable_shared_from_this<folder_auto_complete> {
public:
    // `places` must outlive the source; `recent` is oldest first.
    folder_auto_complete(folder_places_i& places, std::vector<std::string> recent);

    // Collects the root locations and the indexed folders once, before the
    // first search.
    void prepare() override;

    // Replaces results() with the lines for `text` and queues `done` on
    // the user-interface thread; for a typed existing folder once more
    // when its sub-folders are known, unless another search came first.
    void search(const std::string& text, std::function<void()> done) override;

    const std::vector<te::text_parts>& results() const override { return m_results; }

    // Twelve lines; a chosen line fills the entry; a double click confirms,
    // on a line or not.
    int preferred_lines() const override { return static_cast<int>(max_folder_lines); }
    bool fills_edit() const override { return true; }
    bool line_clicked(const te::text_parts* line, bool double_click) override;

private:
    using scores = std::map<std::string, int>;

    std::vector<te::text_parts> lines_for_nothing() const;
    std::vector<te::text_parts> lines_for(const std::string& text, const scores& candidates) const;
    void publish(std::vector<te::text_parts> lines, const std::function<void()>& done);

    folder_places_i& m_places;
    std::vector<std::string> m_recent;
    scores m_roots;
    scores m_candidates;
    std::vector<te::text_parts> m_results;
    // The latest search; shared with the listing tasks, which skip stale work.
    std::shared_ptr<std::atomic<unsigned>> m_generation = std::make_shared<std::atomic<unsigned>>(0);
};

// True when `text` is typed as a path (it starts with '/').
bool is_typed_path(const std::string& text);

}  // namespace ui
