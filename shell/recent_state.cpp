// shell/recent_state.cpp: the recent lists, their stored form, load and save.
#include "shell/recent_state.h"

#include "foundation/string_pool.h"
#include "foundation/text.h"
#include "foundation/words.h"
#include "platform/registry.h"
#include "shell/settings_writes.h"

#include <algorithm>

namespace te {

namespace {

// Keeps each recent list as a vector and turns it into one settings text and back. The overloads
// on folder and text entries give each kind its own rules for equality, emptiness and quoting, so
// one template serves both. Loading adds to what a list already holds, without looking for equal
// entries, so loading twice repeats them.
constexpr char folders_value[] = "RecentsFolders";
constexpr char apps_value[] = "RecentsApps";
constexpr char tags_value[] = "RecentTags";
constexpr char locations_value[] = "RecentLocations";

bool same(const folder_path& a, const folder_path& b)
{
    return a == b;
}

bool same(const std::string& a, const std::string& b)
{
    return str::icmp(a.c_str(), b.c_str()) == 0;
}

bool is_empty_entry(const folder_path& entry)
{
    return entry.is_empty();
}

bool is_empty_entry(const std::string& entry)
{
    return entry.empty();
}

std::string text_of(const folder_path& entry)
{
    return entry.str();
}

std::string text_of(const std::string& entry)
{
    return entry;
}

void from_text(std::string_view word, folder_path& out)
{
    out = folder_path(word);
}

void from_text(std::string_view word, std::string& out)
{
    out = std::string(word);
}

// Quoted when it must be to read back whole: a folder always, a text when
// it holds a list separator, a colon or a quote.
bool needs_quotes(const folder_path&, std::string_view)
{
    return true;
}

bool needs_quotes(const std::string&, std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return str::is_list_separator(c) || c == ':' || c == '"' || c == '\''; });
}

}  // namespace

template <class T>
void recent_state<T>::add(const T& entry)
{
    if (is_empty_entry(entry))
        return;
    const auto equal = std::find_if(m_entries.begin(), m_entries.end(), [&](const T& e) { return same(e, entry); });
    if (equal != m_entries.end())
        m_entries.erase(equal);
    // Makes room for the push below by keeping the newest 64. More than one may have to go, since
    // append() sets no limit: a list of 70 loses its 6 oldest and ends at 65.
    if (m_entries.size() >= most)
        m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(most - 1));
    m_entries.push_back(entry);
}

template <class T>
void recent_state<T>::append(T entry)
{
    if (!is_empty_entry(entry))
        m_entries.push_back(std::move(entry));
}

template <class T>
void recent_state<T>::add_weights(recent_weights& counts, std::int32_t weight) const
{
    str::string_pool& pool = str::string_pool::instance();
    // The map keeps only the pointer, and text_of() returns a temporary, so the key has to be the
    // pooled text.
    for (const T& entry : m_entries)
        counts[pool.intern(text_of(entry)).c_str()] += weight;
}

template <class T>
std::string recent_state<T>::stored_text() const
{
    std::string out;
    for (const T& entry : m_entries) {
        const std::string text = text_of(entry);
        // No list holds an empty entry, so out is empty only before the first one. The tags red
        // and big cat become: red "big cat".
        if (!out.empty())
            out += ' ';
        out += needs_quotes(entry, text) ? str::quoted(text) : text;
    }
    return out;
}

template <class T>
void recent_state<T>::append_stored(const std::string& text)
{
    for (const str::text_range word : str::split(text, str::is_list_separator)) {
        T entry;
        from_text(word.view(), entry);
        append(std::move(entry));
    }
    // Trimmed once after the loop, counting the entries held before the call too: 3 held and 65
    // read make 68, and the 3 held ones go.
    if (m_entries.size() > most)
        m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(most));
}

// The member definitions are in this .cpp, so a list of another entry type needs its own
// instantiation here to link.
template class recent_state<folder_path>;
template class recent_state<std::string>;

void recent_lists::load(const platform::registry& store)
{
    // The list parameter is auto because folders and texts are different list types.
    const auto load_one = [&store](auto& list, const char* name) {
        if (const auto text = store.read_string(nullptr, name))
            list.append_stored(*text);
    };
    load_one(recent_folders, folders_value);
    load_one(recent_apps, apps_value);
    load_one(recent_tags, tags_value);
    load_one(recent_locations, locations_value);
}

void recent_lists::save(platform::registry& store) const
{
    // Each write's result is noted instead of ending the save, so a failed value does not keep the
    // later ones from being written; tell() runs once, after the last.
    settings_writes writes;
    writes.note(store.write_string(recent_folders.stored_text(), nullptr, folders_value), nullptr, folders_value);
    writes.note(store.write_string(recent_apps.stored_text(), nullptr, apps_value), nullptr, apps_value);
    writes.note(store.write_string(recent_tags.stored_text(), nullptr, tags_value), nullptr, tags_value);
    writes.note(store.write_string(recent_locations.stored_text(), nullptr, locations_value), nullptr, locations_value);
    writes.tell();
}

}  // namespace te
