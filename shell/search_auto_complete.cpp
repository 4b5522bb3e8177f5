// shell/search_auto_complete.cpp: the search box's suggestion source.
#include "shell/search_auto_complete.h"

#include "catalogue/item_index_state.h"
#include "catalogue/search.h"
#include "foundation/file_path.h"
#include "foundation/item_selector.h"
#include "foundation/text.h"
#include "platform/file_system.h"
#include "shell/search_suggestions.h"
#include "ui/spell_check.h"

#include <optional>

namespace te {

// Answers the search box from tables and two one-entry caches, and carries out the line or text
// the user picks. prepare() and answer() post slow work to a worker, which posts its result back
// to be stored; answer() then runs again if the pending text still needs it. search() sets the
// pending text, which answer() reads unchecked. A picked line ends in go_to(), which opens a file
// or navigates.
search_auto_complete::search_auto_complete(search_places_i& places)
    : m_places(places), m_tables(make_suggestion_tables({}, nullptr))
{
}

void search_auto_complete::prepare()
{
    // Each call outdates the one before: once a second call makes this 2, the tables of round 1
    // fail the test in apply().
    const std::uint64_t round = ++m_round;
    folder_weights roots = m_places.root_folders();
    // Folders from an earlier round stay in use until new tables arrive; only an empty list is
    // filled from the roots at once.
    if (m_tables.folders.empty())
        m_tables = make_suggestion_tables(roots, m_tables.index);
    std::weak_ptr<search_auto_complete> weak = shared_from_this();
    search_places_i& places = m_places;
    // Read before posting and captured by value, like the roots and the last count, so the worker
    // reads no member of this object.
    const int year = places.this_year();
    places.queue_async([weak, &places, round, year, roots = std::move(roots), counted = m_counted] {
        std::shared_ptr<const index_tables> fresh = counted;
        const item_index_state& index = places.index();
        // With a count of generation 7 and the index still at 7, the count is shared again; at 8
        // the index is counted anew.
        if (!fresh || fresh->generation != index.generation())
            fresh = make_index_tables(index, year);
        places.queue_ui([weak, round, tables = make_suggestion_tables(roots, std::move(fresh))]() mutable {
            if (auto self = weak.lock())
                self->apply(round, std::move(tables));
        });
    });
}

void search_auto_complete::apply(std::uint64_t round, suggestion_tables tables)
{
    // Done before the round test so that an outdated round still saves its count. A late count of
    // generation 7 does not replace one of 8.
    if (!m_counted || m_counted->generation <= tables.index->generation)
        m_counted = tables.index;  // a count stays good for later rounds
    if (round != m_round)
        return;  // the box gained the focus again meanwhile: newer roots are coming
    m_tables = std::move(tables);
    if (m_pending)
        answer();
}

void search_auto_complete::search(const std::string& text, std::function<void()> done)
{
    m_pending = text;
    m_done = std::move(done);
    answer();
}

void search_auto_complete::answer()
{
    const std::string& text = *m_pending;
    suggestion_extras extras;
    extras.home = m_places.home_folder();
    const folder_path typed = typed_folder(text, extras.home);
    if (!typed.is_empty()) {
        // m_listed holds the path as typed, not the folder actually listed, so a partial last name
        // matches here too.
        if (typed == m_listed)
            extras.sub_folders = &m_sub_folders;
        else
            request_sub_folders(typed);
    }
    const std::string trimmed = str::trim(text).str();
    // m_spelled starts empty, so blank text must be ruled out first. A text known to have no
    // spellings still passes a non-null pointer, which stops suggest_searches from asking again
    // and answer() from looping.
    if (!trimmed.empty() && trimmed == m_spelled)
        extras.spellings = &m_spellings;
    suggestion_answer found = suggest_searches(m_tables, text, extras);
    if (found.wants_spelling)
        request_spellings(trimmed);
    m_results = std::move(found.lines);
    // Posted, not called, so the callback runs after search() has returned.
    if (m_done)
        m_places.queue_ui(m_done);
}

void search_auto_complete::request_sub_folders(const folder_path& folder)
{
    if (folder == m_listing)
        return;  // asked already
    m_listing = folder;
    std::weak_ptr<search_auto_complete> weak = shared_from_this();
    search_places_i& places = m_places;
    places.queue_async([weak, &places, folder, hidden = places.show_hidden()] {
        // A path that ends in part of a name ("~/Pictures/s") lists the
        // folder above it; the lines keep the sub-folders the text begins.
        const folder_path listed = is_existing_folder_text(folder.c_str()) ? folder : folder.parent();
        std::vector<folder_path> sub_folders;
        if (!listed.is_empty())
            for (const listed_folder& found : item_selector{listed}.list_folders(hidden))
                sub_folders.push_back(found.folder);
        places.queue_ui([weak, folder, sub_folders = std::move(sub_folders)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_listed = folder;
            self->m_sub_folders = std::move(sub_folders);
            self->m_listing = {};
            // A reply for "/a" that arrives while "/b" is typed fills the cache but gives no new
            // answer.
            if (self->m_pending && typed_folder(*self->m_pending, self->m_places.home_folder()) == folder)
                self->answer();
        });
    });
}

void search_auto_complete::request_spellings(const std::string& text)
{
    if (m_spelling == text)
        return;  // asked already
    m_spelling = text;
    std::weak_ptr<search_auto_complete> weak = shared_from_this();
    search_places_i& places = m_places;
    places.queue_async([weak, &places, text] {
        std::vector<std::string> spellings = places.spelling().suggest(text);
        places.queue_ui([weak, text, spellings = std::move(spellings)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_spelled = text;
            self->m_spellings = std::move(spellings);
            self->m_spelling.reset();
            // Compared trimmed, as the request was, so a blank typed after the word does not
            // discard its reply.
            if (self->m_pending && str::trim(*self->m_pending).str() == text)
                self->answer();
        });
    });
}

bool search_auto_complete::line_clicked(const text_parts* line, bool)
{
    return line && choose(*line);  // gone there: the box is done, as after Enter
}

bool search_auto_complete::choose(const text_parts& line)
{
    return go_to(search_text_of(line));
}

namespace {

// The file that `text` names when it is the absolute path ("~/" for the
// home folder) of an existing entry that is not a folder; empty otherwise.
std::optional<file_path> typed_file(const std::string& text, const std::string& home)
{
    std::string path = str::trim(str::text_range(text)).str();
    // substr(1) keeps the slash: with home "/home/u", "~/a.txt" becomes "/home/u/a.txt".
    if (path.starts_with("~/"))
        path = home + path.substr(1);
    // Plain words stop here, before the disk is asked.
    if (!path.starts_with('/'))
        return std::nullopt;
    const std::uint32_t attributes = platform::folder_attributes(path);
    if (attributes == platform::invalid_file_attributes || (attributes & platform::attribute_directory))
        return std::nullopt;
    return file_path(path);
}

}  // namespace

bool search_auto_complete::go_to(const std::string& text)
{
    if (const std::optional<file_path> file = typed_file(text, m_places.home_folder()))
        return m_places.open_file(*file);
    return m_places.navigate(m_places.current_search().parse_relative(text));
}

void search_auto_complete::clear()
{
    // With no pending text, late replies skip answer(). Tables and caches stay for the next focus.
    m_pending.reset();
    m_done = {};
    m_results.clear();
}

}  // namespace te
