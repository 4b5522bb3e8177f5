// shell/search_auto_complete.h: the source of the search box's
// suggestions (shell/search_suggestions.h) and what choosing one does.
//
// State and threads:
//  1. The tables (shell/suggestion_tables.h) are touched on the
//     user-interface thread only; a worker makes new ones and hands them
//     over by a posted task.
//  2. prepare() (the box gained the focus) takes the root locations at
//     once; a worker then counts the item index again only when its
//     generation moved since the last count, joins the folder counts with
//     those roots, and hands the tables back; a search made meanwhile
//     (the roots alone until the first count) is made again with them.
//  3. A search answers at once from what is known. The sub-folders of a
//     typed folder and the spelling suggestions for a misspelt text come
//     from a worker (the disk and the dictionary can be slow); when they
//     arrive the latest text is looked up again if it still needs them.
//     The last answer of each is kept, so typing on does not ask again.
//  4. Tables that come back after a newer prepare() began only keep their
//     count of the index; a look-up that comes back after clear() only
//     fills its cache. Nothing answers again after clear().
// The object is shared (make_shared) between the box and its list; work
// on the workers holds it only weakly.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/text_parts.h"
#include "shell/root_folders.h"
#include "shell/suggestion_tables.h"
#include "ui/suggestion_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace te {

class file_path;
class item_index_state;
class spell_checker;
struct search_t;

// What the suggestions need of the browsing state and the run.
class search_places_i {
public:
    virtual ~search_places_i() = default;
    // The weighted root locations (shell/root_folders.h). UI thread.
    virtual folder_weights root_folders() = 0;
    // The run's item index (its own lock; read on a worker).
    virtual const item_index_state& index() = 0;
    // The user's home folder, for a typed "~".
    virtual std::string home_folder() = 0;
    // Whether hidden folders are listed (the "Hidden" setting).
    virtual bool show_hidden() = 0;
    // The current year (UTC).
    virtual int this_year() = 0;
    // The run's spelling dictionary (its own lock; asked on a worker).
    virtual spell_checker& spelling() = 0;
    // Runs `task` on the user-interface thread, later / on a worker.
    virtual void queue_ui(std::function<void()> task) = 0;
    virtual void queue_async(std::function<void()> task) = 0;
    // The search shown now, and a move to `target` (false: refused,
    // nothing changed).
    virtual const search_t& current_search() = 0;
    virtual bool navigate(const search_t& target) = 0;
    // Shows the folder of `file` with that file focused (false: refused).
    [[nodiscard]] virtual bool open_file(const file_path& file) = 0;
};

class search_auto_complete final : public ui::suggestion_source_i,
                                   public std::enable_shared_from_this<search_auto_complete> {
public:
    // `places` outlives the source and every task it posts.
    explicit search_auto_complete(search_places_i& places);

    // The box gained the focus: makes the tables anew (state 2). Throws
    // std::bad_weak_ptr when not owned by a shared_ptr.
    void prepare() override;

    // Replaces results() with the lines for `text` and queues `done` on
    // the user-interface thread; `done` is queued again whenever tables,
    // sub-folders or spellings that change the lines arrive later.
    void search(const std::string& text, std::function<void()> done) override;

    const std::vector<text_parts>& results() const override { return m_results; }

    // Twenty-five lines; a chosen line fills the box; a click on a line
    // goes there (choose) and then confirms, so that the box hands the
    // keys back to the view; a refused move leaves the list open.
    int preferred_lines() const override { return 25; }
    bool fills_edit() const override { return true; }
    bool line_clicked(const text_parts* line, bool double_click) override;

    // Goes to `line`: its search text (search_text_of, go_to).
    bool choose(const text_parts& line);
    // Goes to the search `text` reads as, relative to the current search
    // (search_t::parse_relative); a typed path of an existing file (or
    // "~/" and one) opens its folder with the file focused instead. False
    // when the move was refused.
    bool go_to(const std::string& text);

    // The box lost the focus: no pending text, no results; answers still
    // on their way are dropped.
    void clear();

    // The tables searched now.
    const suggestion_tables& tables() const { return m_tables; }

private:
    void answer();
    void request_sub_folders(const folder_path& folder);
    void request_spellings(const std::string& text);
    void apply(std::uint64_t round, suggestion_tables tables);

    search_places_i& m_places;
    suggestion_tables m_tables;
    std::shared_ptr<const index_tables> m_counted;  // the last count of the index
    std::vector<text_parts> m_results;
    std::optional<std::string> m_pending;  // the latest searched text, until clear()
    std::function<void()> m_done;          // its callback
    std::uint64_t m_round = 0;             // raised by prepare (state 4)

    // The last answers from the workers (state 3) and what is asked now.
    folder_path m_listed;
    std::vector<folder_path> m_sub_folders;
    folder_path m_listing;
    std::string m_spelled;
    std::vector<std::string> m_spellings;
    std::optional<std::string> m_spelling;
};

}  // namespace te
