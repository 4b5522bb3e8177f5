// metadata/edit_check.cpp: rating range and UTF-8 repair of edits.
#include "metadata/edit_check.h"

#include "foundation/string_pool.h"
#include "foundation/text.h"
#include "foundation/utf8_repair.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"

#include <cstring>
#include <string>
#include <utility>

namespace te {
namespace {

constexpr int most_stars = 5;

// `text` (null reads as empty) repaired into `out` when it is not valid
// UTF-8; false, with `out` untouched, when it is.
bool repair(const char* text, str::cached& out)
{
    const std::size_t size = text ? std::strlen(text) : 0;
    if (str::is_valid_utf8(text, size))
        return false;
    out = str::string_pool::instance().intern(str::text_range(str::repaired_utf8({text, size}).c_str()));
    return true;
}

void note(std::string& notice, const char* name)
{
    notice += notice.empty() ? "text that is not UTF-8 was written with U+FFFD in its place: " : ", ";
    notice += name;
}

// The text values of `values` repaired, each key named once in `notice`.
void repair_values(prop::set& values, std::string& notice)
{
    prop::set repaired;
    const prop::key* last_noted = nullptr;
    for (prop::key_val entry : values) {
        if (entry.key->type == prop::value_type::text) {
            str::cached text;
            if (repair(entry.value.text, text)) {
                entry = prop::key_val::of_text(entry.key, text);
                if (entry.key != last_noted)
                    note(notice, entry.key->name);
                last_noted = entry.key;
            }
        }
        repaired.insert(entry);
    }
    values = std::move(repaired);
}

}  // namespace

edit_check check_edits(prop::metadata_edits& edits)
{
    edit_check check;
    if (!edits.values.is_null(prop::rating)) {
        const int stars = edits.values.get_int(prop::rating, 0);
        if (stars < 0 || stars > most_stars) {
            check.ok = false;
            check.error = "Rating " + std::to_string(stars) + " is not a number of stars from 0 to 5";
            return check;
        }
    }
    repair_values(edits.values, check.notice);
    const std::pair<str::cached*, const char*> places[] = {
        {&edits.city, "City"}, {&edits.state, "State"}, {&edits.country, "Country"}};
    for (const auto& [field, name] : places)
        if (repair(field->c_str(), *field))
            note(check.notice, name);
    return check;
}

}  // namespace te
