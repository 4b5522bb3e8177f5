/*
 * Builds a scored table of programs once, in the constructor, and then answers each typed text
 * from that table alone. The static extension_for() derives an extension from the focus item, in
 * the form the constructor expects. search() stores what matches() returns in m_results and then
 * queues the caller's callback, so the callback finds the new lines there.
 */
#include "commands/applications_auto_complete.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "foundation/text.h"
#include "foundation/words.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 character outside ASCII never splits a word.
bool is_name_word_byte(unsigned char c)
{
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True when some word of `name` (runs of letters and digits) starts with
// `typed`, case ignored.
bool starts_a_word(const std::string& name, const std::string& typed)
{
    for (std::size_t at = 0; at < name.size();) {
        if (!is_name_word_byte(static_cast<unsigned char>(name[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < name.size() && is_name_word_byte(static_cast<unsigned char>(name[end])))
            ++end;
        // For "Foo-Bar 2" the words tried are "Foo", "Bar" and "2", so "ba" matches. Typing
        // "foo-b" does not, because each word ends before the '-'.
        if (str::istarts_with(name.substr(at, end - at).c_str(), typed.c_str()))
            return true;
        at = end;
    }
    return false;
}

}  // namespace

applications_auto_complete::applications_auto_complete(platform::application_registry_i& registry,
                                                       const std::string& extension,
                                                       const std::vector<std::string>& recent_names,
                                                       std::function<void(std::function<void()>)> queue_ui)
    : m_queue_ui(std::move(queue_ui))
{
    const std::string type = registry.content_type_of_name("file" + extension);
    if (!type.empty()) {
        for (const platform::program_handler& handler : registry.handlers_for(type)) {
            program& entry = m_handlers[handler.name];
            // An empty id marks an entry just created. A second handler of the same name keeps the
            // first id and can only add its recommendation point. A recommended program found
            // twice in the recent names ends at 1 + 1 + 2 = 4.
            if (entry.id.empty()) {
                entry.id = handler.id;
                entry.score = 1;
            }
            if (handler.recommended)
                ++entry.score;
        }
    }
    for (const std::string& name : recent_names)
        if (auto found = m_handlers.find(name); found != m_handlers.end())
            ++found->second.score;
}

std::string applications_auto_complete::extension_for(const view_state& state)
{
    const auto& focus = state.selection().focus();
    if (!focus)
        return ".jpg";
    item_set as_set;
    focus->add_to(as_set);
    if (as_set.files.empty())
        return ".jpg";
    const std::string name = as_set.files.front()->name.c_str();
    const auto dot = name.rfind('.');
    // "a.tar.gz" gives ".gz". A name without a dot gives an empty extension, not the ".jpg" used
    // when there is no file.
    return dot == std::string::npos ? "" : name.substr(dot);
}

std::vector<text_parts> applications_auto_complete::matches(const std::string& text) const
{
    const std::vector<str::text_range> words = str::split(text, str::is_list_separator);
    std::vector<text_parts> lines;
    for (const auto& handler : m_handlers) {
        const std::string& name = handler.first;
        text_parts line;
        line.score = handler.second.score;
        line.text = name;
        if (words.empty()) {
            line.parts = text_parts::make_plain(name);
        } else {
            const bool every_word_starts_one = std::all_of(words.begin(), words.end(), [&](const str::text_range& w) {
                return starts_a_word(name, std::string(w.begin, w.end));
            });
            if (!every_word_starts_one)
                continue;
            highlighted_text found = highlight_matches(words, name);
            if (!found.every_word_found)
                continue;
            line.parts = std::move(found.parts);
        }
        lines.push_back(std::move(line));
    }
    // Sorting comes before the cut, so 12 matches lose the two that sort last. Lines that compare
    // equal keep the map's name order.
    std::stable_sort(lines.begin(), lines.end(), text_parts::less);
    if (lines.size() > max_program_lines)
        lines.resize(max_program_lines);
    return lines;
}

void applications_auto_complete::search(const std::string& text, std::function<void()> done)
{
    m_results = matches(text);
    m_queue_ui(std::move(done));
}

}  // namespace te
