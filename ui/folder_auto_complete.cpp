// ui/folder_auto_complete.cpp: ranked folder suggestions.
#include "ui/folder_auto_complete.h"

#include "foundation/folder_listing.h"
#include "foundation/folder_path.h"
#include "foundation/words.h"
#include "platform/path_parts.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

// Ranks folder suggestions by score and publishes them, in up to two rounds for each search.
// prepare() fills the score maps that the searches read, so it has to run before them. A search
// publishes lines from the known folders at once; for a typed path it also queues a listing on a
// worker, whose sub-folders come back through the user-interface queue and replace the lines. A
// generation counter shared with those tasks tells them when a later search has made them stale.
constexpr int recent_score = 10000;
constexpr int sub_folder_bonus = 10;

// The last element of a folder text; the whole text for the root.
std::string_view name_of(const std::string& folder)
{
    // The root has no last element, so its whole text serves as the name and lines_for puts an
    // empty prefix before it.
    if (folder == "/")
        return folder;
    return platform::name_of(folder);
}

// Only the lines kept are put in order: a common letter can match
// thousands of folders.
void sort_and_cap(std::vector<te::text_parts>& lines)
{
    const std::size_t kept = std::min(lines.size(), max_folder_lines);
    std::partial_sort(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end(),
                      te::text_parts::less);
    lines.resize(kept);
}

}  // namespace

bool is_typed_path(const std::string& text)
{
    return !text.empty() && text.front() == '/';
}

folder_auto_complete::folder_auto_complete(folder_places_i& places, std::vector<std::string> recent)
    : m_places(places), m_recent(std::move(recent))
{
}

void folder_auto_complete::prepare()
{
    scores roots;
    for (const std::string& root : m_places.root_folders())
        ++roots[root];
    // Copied before the item counts are added: a root found twice that holds 5 items scores 2 here
    // and 7 among the candidates.
    m_roots = roots;
    for (const auto& [folder, count] : m_places.indexed_item_folders())
        roots[folder] += count;
    m_candidates = std::move(roots);
}

void folder_auto_complete::publish(std::vector<te::text_parts> lines, const std::function<void()>& done)
{
    sort_and_cap(lines);
    m_results = std::move(lines);
    // Queued after m_results is replaced, so done finds the new lines.
    m_places.queue_ui(done);
}

std::vector<te::text_parts> folder_auto_complete::lines_for_nothing() const
{
    std::vector<te::text_parts> lines;
    std::set<std::string> offered;  // byte-exact: "/Photos" and "/photos" are two folders
    // The list is oldest first, so rising scores rank the latest highest: three different folders
    // get 10000, 10001 and 10002.
    int score = recent_score;
    for (const std::string& folder : m_recent) {
        if (!offered.insert(te::folder_path(folder).str()).second)
            continue;
        lines.push_back({te::text_parts::make_plain(folder), score++, {}});
    }
    for (const auto& [root, found] : m_roots)
        if (offered.insert(te::folder_path(root).str()).second)
            lines.push_back({te::text_parts::make_plain(root), found, {}});
    return lines;
}

std::vector<te::text_parts> folder_auto_complete::lines_for(const std::string& text, const scores& candidates) const
{
    std::vector<te::text_parts> lines;
    if (is_typed_path(text)) {
        const std::vector<str::text_range> words = str::split(text, str::is_list_separator);
        for (const auto& [folder, score] : candidates) {
            if (folder.empty())
                continue;
            if (te::highlighted_text found = te::highlight_matches(words, folder); found.every_word_found)
                lines.push_back({std::move(found.parts), score, {}});
        }
        return lines;
    }
    for (const auto& [folder, score] : candidates) {
        const std::string_view name = name_of(folder);
        if (folder.empty())
            continue;
        std::optional<std::vector<te::text_part>> parts = te::highlight_match(text, name);
        if (!parts)
            continue;
        // The match covers the last element only; the rest goes in front unhighlighted, "/data/"
        // for "/data/Photos".
        te::text_parts::insert_front(*parts, folder.substr(0, folder.size() - name.size()), te::text_part::plain);
        lines.push_back({std::move(*parts), score, {}});
    }
    return lines;
}

void folder_auto_complete::search(const std::string& text, std::function<void()> done)
{
    // Raised before the empty text is handled, so clearing the entry also makes a pending listing
    // stale.
    const unsigned generation = ++*m_generation;
    if (text.empty()) {
        publish(lines_for_nothing(), done);
        return;
    }
    publish(lines_for(text, m_candidates), done);
    if (!is_typed_path(text))
        return;
    // The sub-folders come from a listing off this thread; the answer is
    // taken only while no other search came after this one.
    const te::folder_path typed(text);
    // Read here, on the user-interface thread, because the task below runs on a worker.
    const bool hidden = m_places.show_hidden();
    // A weak pointer lets the source be destroyed while a listing runs; the task holds its own
    // share of the counter and can still read it then.
    std::weak_ptr<folder_auto_complete> weak = weak_from_this();
    folder_places_i& places = m_places;
    places.queue_listing([weak, latest = m_generation, typed, hidden, text, generation, done, &places] {
        if (latest->load() != generation)
            return;  // typed over before a worker came to it
        std::vector<std::string> sub_folders;
        for (const te::listed_folder& found : te::list_folder_contents(typed, hidden).folders)
            sub_folders.push_back(found.folder.str());
        places.queue_ui([weak, text, generation, done, sub_folders = std::move(sub_folders)] {
            auto self = weak.lock();
            // Checked again because another search may have started during the listing. With no
            // sub-folders the lines already published stay.
            if (!self || generation != self->m_generation->load() || sub_folders.empty())
                return;
            // A copy, so the bonus does not pile up in m_candidates over several searches: a known
            // folder with score 3 counts 13 this time, an unknown one 10.
            scores candidates = self->m_candidates;
            for (const std::string& folder : sub_folders)
                candidates[folder] += sub_folder_bonus;
            self->publish(self->lines_for(text, candidates), done);
        });
    });
}

bool folder_auto_complete::line_clicked(const te::text_parts*, bool double_click)
{
    return double_click;
}

}  // namespace ui
