// catalogue/location_cache.cpp: loading the place tables and answering
// lookups from their indexes.
#include "catalogue/location_cache.h"

#include "catalogue/place_line.h"
#include "foundation/error_log.h"
#include "foundation/fold.h"
#include "foundation/file_path.h"
#include "foundation/known_folders.h"
#include "foundation/text_format.h"
#include "foundation/words.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace te {

namespace {

// Upper limit on the room load_places reserves in advance. A table with more places still loads,
// since the vectors grow as needed.
constexpr std::size_t expected_places = 146500;
// Size of each read in for_each_line, and the largest step by which read_line extends its buffer.
constexpr std::size_t read_chunk = 65536;

using line_handler = std::function<void(str::text_range line, std::uint64_t offset)>;

// Calls `each` with every line of `file` that ends with '\n' (without the
// '\n') and the byte offset of its start, reading from the current
// position to the end. Returns the number of lines not passed on: those
// longer than location_cache::max_line and a last line without '\n'. A
// read failure ends the file there.
std::int32_t for_each_line(platform::file_handle& file, const line_handler& each)
{
    std::vector<char> chunk(read_chunk);
    std::string pending;  // the start of a line that runs past the chunk
    // Set once the current line has outgrown max_line. The rest of that line is then passed over
    // up to its newline.
    bool overlong = false;
    std::int32_t skipped = 0;
    std::uint64_t position = 0;    // file offset of the chunk's first byte
    std::uint64_t line_start = 0;  // file offset of the current line
    for (;;) {
        const platform::result<std::size_t> got = file.read(chunk.data(), chunk.size());
        if (!got || *got == 0)
            break;
        const char* p = chunk.data();
        const char* const end = p + *got;
        while (p != end) {
            const char* const newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* const stop = newline != nullptr ? newline : end;
            const auto length = static_cast<std::size_t>(stop - p);
            // Most direct case: nothing is carried over from an earlier chunk, so the line is
            // passed on without being copied.
            if (newline != nullptr && pending.empty() && !overlong && length <= location_cache::max_line) {
                each({p, stop}, line_start);  // the whole line lies in this chunk
            } else if (!overlong) {
                // Tested before appending, so pending never holds more than max_line bytes however
                // long the line runs on.
                overlong = pending.size() + length > location_cache::max_line;
                if (overlong)
                    pending.clear();
                else
                    pending.append(p, stop);
                // pending now holds the whole line. A line of 100 bytes starting at offset 65500
                // gives 36 bytes from the first chunk and 64 from the second, and is passed on
                // with line_start still 65500.
                if (newline != nullptr && !overlong)
                    each(pending, line_start);
            }
            if (newline == nullptr)
                break;
            // An overlong line is counted here, once, when its newline turns up. One that the end
            // of the file cuts off is counted after the loop instead.
            skipped += overlong ? 1 : 0;
            pending.clear();
            overlong = false;
            p = newline + 1;
            // The next line starts just after the newline. This is an offset in the file, not in
            // the chunk, because the indexes store it and read_line seeks to it later.
            line_start = position + static_cast<std::uint64_t>(p - chunk.data());
        }
        position += *got;
    }
    // After a final newline both values are equal, as they are for an empty file. For the three
    // bytes "a", newline, "b", line_start is 2 and position is 3, so the "b" counts as skipped.
    if (line_start < position)
        ++skipped;  // the last line has no '\n'
    return skipped;
}

// Makes the keys of m_countries and of each country's states. Loading and lookup must both go
// through it, or codes would no longer be found.
std::uint32_t code_hash(str::text_range code)
{
    return str::ihash().append(code).value();
}

str::cached intern(str::text_range text)
{
    return str::cache_trimmed(text.begin, static_cast<std::ptrdiff_t>(text.size()));
}

bool occurs(str::text_range text, str::text_range word)
{
    return !str::find_folded(text, word).is_null();
}

}  // namespace

// A match kept by auto_complete while it sorts. Only the offset is held, not the texts, so the
// line is read again for those results that are really shown.
struct location_cache::candidate {
    double distance;  // degrees from the user's location
    std::uint32_t offset;
};

location_cache::location_cache() = default;

location_cache::location_cache(folder_path data_folder) : m_data_folder(data_folder) {}

location_cache::~location_cache()
{
    std::lock_guard lock(m_mutex);
    m_countries.clear();
}

std::string location_cache::table_path(std::string_view name) const
{
    if (m_data_folder.is_empty())
        return find_data_file(name).str();
    return file_path(m_data_folder, name).str();
}

void location_cache::ensure_loaded()
{
    // Taken before the test, so a second thread waits for a running load and then finds m_loaded
    // set. The mutex is recursive because find_id and find_closest call this while already holding
    // it.
    std::lock_guard lock(m_mutex);
    if (m_loaded)
        return;
    m_counts = {};
    // Countries must come first: load_states files each state under its country and rejects a line
    // whose country is not in the map yet.
    load_countries(table_path("countries.txt"));
    load_states(table_path("states.txt"));
    load_places(table_path("locations.txt"));
    m_loaded = true;
}

place_load_counts location_cache::load_counts()
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

platform::file_handle location_cache::read_table(const std::string& path, const table_reader& read)
{
    platform::result<platform::file_handle> opened = platform::file_handle::open_read(path, /*sequential=*/true);
    if (!opened) {
        ++m_counts.missing_files;
        log_line("places: cannot open " + path + "; its places are left out");
        return {};
    }
    platform::file_handle file = std::move(*opened);
    std::int32_t skipped = 0;
    // The handler adds rejected lines to skipped while for_each_line is still running. Since C++17
    // the right side of += is evaluated first, so those additions are kept and the returned count
    // is added on top.
    skipped += for_each_line(file, [&](str::text_range line, std::uint64_t offset) {
        skipped += read(split_place_fields(line), offset) ? 0 : 1;
    });
    m_counts.skipped_lines += skipped;
    if (skipped > 0)
        log_line(str::format("places: skipped %d lines of %s that do not parse", skipped, path.c_str()));
    // Handed back still open: load_places keeps it for later lookups, while the loaders of
    // countries and states discard it.
    return file;
}

void location_cache::load_countries(const std::string& path)
{
    read_table(path, [this](const place_fields& fields, std::uint64_t) {
        const str::text_range code = fields.text(0);
        if (fields.count < 2 || code.empty())
            return false;
        country_record country;
        // Copies two bytes at most into a zeroed array of three, so the code stays NUL-terminated
        // and can be compared as a C string in auto_complete.
        std::memcpy(country.code.data(), code.begin, std::min<std::size_t>(code.size(), 2));
        country.name = intern(fields.text(1));
        // Fills the ten further names from fields 2 to 11.
        for (std::size_t i = 0; i < country.further.size(); ++i)
            country.further[i] = intern(fields.text(2 + i));
        // A later line with the same code replaces the earlier country. The count below is taken
        // from the map, so such a pair counts once.
        m_countries[code_hash(code)] = std::move(country);
        return true;
    });
    m_counts.countries = static_cast<std::int32_t>(m_countries.size());
}

void location_cache::load_states(const std::string& path)
{
    read_table(path, [this](const place_fields& fields, std::uint64_t) {
        // A line with too few fields is given end() as well, so one test rejects both a short line
        // and an unknown country.
        const auto country = fields.count < 2 ? m_countries.end() : m_countries.find(code_hash(fields.text(0)));
        if (country == m_countries.end())
            return false;
        country->second.states[code_hash(fields.text(1))] = intern(fields.text(2));
        // Counts accepted lines, whereas countries are counted by distinct key.
        ++m_counts.states;
        return true;
    });
}

void location_cache::load_places(const std::string& path)
{
    std::vector<kd_tree::point> points;
    std::vector<id_entry> ids;
    std::vector<name_entry> names;
    // Room for a full table at once, but never for more places than the
    // file has room for (the shortest place line takes 14 bytes).
    const auto info = platform::file_attributes_ex(path);
    // A file of 1400 bytes gives room for 101 places, and a file whose attributes cannot be read
    // gives 0, so nothing is reserved for it.
    const std::size_t room = info ? info->size / 14 + 1 : 0;
    const std::size_t expected = std::min(expected_places, room);
    points.reserve(expected);
    ids.reserve(expected);
    names.reserve(expected);
    platform::file_handle file = read_table(path, [&](const place_fields& fields, std::uint64_t start) {
        const std::optional<place_line> place = parse_place_line(fields);
        // The indexes hold 32-bit offsets. A line starting beyond 4294967295 is rejected and
        // counted as skipped rather than stored with a truncated offset.
        if (!place || start > std::numeric_limits<std::uint32_t>::max())
            return false;
        const auto offset = static_cast<std::uint32_t>(start);
        // The tree's float coordinates serve only the search. Those returned to callers are parsed
        // again from the line.
        points.push_back({static_cast<float>(place->latitude), static_cast<float>(place->longitude), offset});
        ids.push_back({place->id, offset});
        // Each non-empty name gets an entry pointing to the same line, so a place can be found by
        // any of its names.
        for (std::size_t i = first_name_field; i < fields.count; ++i) {
            const str::text_range name = fields.text(i);
            if (!name.empty())
                names.push_back({name_prefix_key(name), offset});
        }
        return true;
    });
    // Without the table the indexes and m_places_path stay empty, so open_places returns false and
    // lookups give the empty place.
    if (!file.is_open())
        return;
    // find_id searches this by halving, so it must be sorted by id. The offset breaks ties: of two
    // lines with one id, the earlier in the file is found.
    std::sort(ids.begin(), ids.end(), [](id_entry a, id_entry b) {
        return a.id != b.id ? a.id < b.id : a.offset < b.offset;
    });
    // name_candidates relies on this key order to find its starting point and to stop at the end
    // of a first byte.
    std::sort(names.begin(), names.end(), [](name_entry a, name_entry b) {
        return a.key != b.key ? a.key < b.key : a.offset < b.offset;
    });
    ids.shrink_to_fit();
    names.shrink_to_fit();
    m_counts.places = static_cast<std::int32_t>(ids.size());
    m_ids = std::move(ids);
    m_names = std::move(names);
    m_tree = kd_tree(std::move(points));
    m_places = std::move(file);
    m_places_path = path;
}

bool location_cache::open_places()
{
    // Returns at once when the file is open already, or when no places file was ever indexed and
    // there is nothing to reopen.
    if (m_places.is_open() || m_places_path.empty())
        return m_places.is_open();
    platform::result<platform::file_handle> opened =
        platform::file_handle::open_read(m_places_path, /*sequential=*/false);
    // A failed attempt leaves m_places closed and the path kept, so the next lookup tries again.
    if (opened)
        m_places = std::move(*opened);
    return m_places.is_open();
}

void location_cache::close_places_file()
{
    std::lock_guard lock(m_mutex);
    // Replacing the handle closes the file. m_places_path is kept, which is what lets open_places
    // open it again.
    m_places = platform::file_handle();
}

bool location_cache::places_file_open()
{
    std::lock_guard lock(m_mutex);
    return m_places.is_open();
}

bool location_cache::read_line(std::uint32_t offset)
{
    m_line.clear();
    // Starts small and doubles up to read_chunk. A line of 1000 bytes takes a read of 512 bytes
    // and then one of up to 1024 that starts 512 bytes further on.
    std::size_t step = 512;
    while (m_line.size() <= max_line) {
        const std::size_t old = m_line.size();
        m_line.resize(old + step);
        const platform::result<std::size_t> got =
            m_places.read_at(m_line.data() + old, step, std::uint64_t(offset) + old);
        if (!got || *got == 0)
            break;
        // A read may return less than was asked for. Cutting back to the bytes received keeps the
        // padding from resize out of the line and puts the next read at the right offset.
        m_line.resize(old + *got);
        // Searches only the new bytes, as the earlier ones held no newline.
        const std::size_t newline = m_line.find('\n', old);
        if (newline != std::string::npos) {
            m_line.resize(newline);
            return true;
        }
        step = std::min(step * 2, read_chunk);
    }
    // Reached when the file ends, a read fails or the line grows too long before a newline. The
    // partial text is dropped so that it cannot be parsed as a place.
    m_line.clear();
    return false;
}

const location_cache::country_record* location_cache::find_country(str::text_range code) const
{
    const auto found = m_countries.find(code_hash(code));
    return found == m_countries.end() ? nullptr : &found->second;
}

place_record location_cache::make_record(const place_line& line) const
{
    place_record place;
    place.id = line.id;
    place.name = intern(line.name);
    // States are stored inside their country, so an unknown country leaves both texts empty, while
    // an unknown state leaves only the state empty.
    if (const country_record* country = find_country(line.country_code)) {
        place.country = country->name;
        const auto state = country->states.find(code_hash(line.state_code));
        if (state != country->states.end())
            place.state = state->second;
    }
    place.latitude = line.latitude;
    place.longitude = line.longitude;
    return place;
}

place_record location_cache::read_place(std::uint32_t offset)
{
    std::lock_guard lock(m_mutex);
    if (!open_places() || !read_line(offset))
        return {};
    const std::optional<place_line> line = parse_place_line(split_place_fields(m_line));
    return line ? make_record(*line) : place_record{};
}

place_record location_cache::find_id(std::uint32_t id)
{
    std::lock_guard lock(m_mutex);
    ensure_loaded();
    const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id,
                                        [](id_entry entry, std::uint32_t wanted) { return entry.id < wanted; });
    // The search stops at the first id not below the wanted one. With ids 3, 7 and 9 and 8 wanted
    // it stops at 9, which must not be returned.
    if (found == m_ids.end() || found->id != id)
        return {};
    return read_place(found->offset);
}

place_record location_cache::find_closest(double latitude, double longitude)
{
    std::lock_guard lock(m_mutex);
    ensure_loaded();
    const std::optional<std::uint32_t> offset
        = m_tree.nearest(static_cast<float>(latitude), static_cast<float>(longitude));
    return offset ? read_place(*offset) : place_record{};
}

std::string location_cache::place_text(const place_record& place)
{
    std::string text;
    for (const str::cached part : {place.name, place.state, place.country})
        str::append_quoted(text, part.range(), ", ", /*quote=*/false);
    return text;
}

std::vector<std::uint32_t> location_cache::name_candidates(std::uint32_t key) const
{
    std::vector<std::uint32_t> offsets;
    const std::uint32_t first_byte = key & 0xFF000000u;
    // Starting at key misses nothing: a matching entry has the same non-zero bytes and anything
    // from 0 up in the others, so its key is never lower.
    auto entry = std::lower_bound(m_names.begin(), m_names.end(), key,
                                  [](name_entry e, std::uint32_t wanted) { return e.key < wanted; });
    for (; entry != m_names.end() && (entry->key & 0xFF000000u) == first_byte; ++entry) {
        bool same = true;
        for (int shift = 16; shift >= 0 && same; shift -= 8) {
            const std::uint32_t wanted = (key >> shift) & 0xFFu;
            // A zero byte in the wanted key accepts any byte. Key 0x6C6F6E00 accepts 0x6C6F6E64
            // but rejects 0x6C6F7264, whose third byte differs.
            same = wanted == 0 || wanted == ((entry->key >> shift) & 0xFFu);
        }
        if (same)
            offsets.push_back(entry->offset);
    }
    // Several names of one place can match, giving its offset more than once. unique removes only
    // neighbours, so the sort must come first; it also leaves the candidates in file order.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

std::vector<text_parts> location_cache::auto_complete(std::string_view text, std::size_t max_lines,
                                                      const home_location& here)
{
    // words points into this copy, so it has to live until the last highlight_matches call.
    std::string lowered(text);
    for (char& c : lowered)
        c = static_cast<char>(str::fold_ascii(static_cast<unsigned char>(c)));
    const std::vector<str::text_range> words = str::split(lowered, str::is_list_separator);
    // Counts bytes, not characters, so one letter outside ASCII can already take up both.
    const bool single_short_word = words.size() == 1 && words[0].size() <= 2;
    if (words.empty() || max_lines == 0 || (single_short_word && here.country.empty()))
        return {};

    std::lock_guard lock(m_mutex);
    if (!m_loaded || !open_places())
        return {};
    std::vector<candidate> kept;
    // Only the first typed word goes through the name index. All the words, the first included,
    // are then checked against the texts of each candidate.
    for (const std::uint32_t offset : name_candidates(name_prefix_key(words[0]))) {
        if (!read_line(offset))
            continue;
        // The fields refer to the text in m_line and are valid only until the next read_line, so
        // all matching for this candidate is done within this pass.
        const place_fields fields = split_place_fields(m_line);
        const std::optional<place_line> line = parse_place_line(fields);
        if (!line)
            continue;
        const country_record* country = find_country(line->country_code);
        if (single_short_word && (country == nullptr || here.country != country->code.data()))
            continue;
        // Each word is tested on its own, so one may match a place name and another the country or
        // state.
        const auto word_matches = [&](str::text_range word) {
            for (std::size_t i = first_name_field; i < fields.count; ++i) {
                if (occurs(fields.text(i), word))
                    return true;
            }
            if (country == nullptr)
                return false;
            if (occurs(country->name.range(), word) || occurs(country->code.data(), word))
                return true;
            for (const str::cached further : country->further) {
                if (occurs(further.range(), word))
                    return true;
            }
            const auto state = country->states.find(code_hash(line->state_code));
            return state != country->states.end() && occurs(state->second.range(), word);
        };
        if (!std::all_of(words.begin(), words.end(), word_matches))
            continue;
        // Plain differences in degrees, the same measure the kd-tree uses, so the order has no
        // wrap-around at the date line.
        const double d_lat = here.latitude - line->latitude;
        const double d_lon = here.longitude - line->longitude;
        kept.push_back({std::sqrt(d_lat * d_lat + d_lon * d_lon), offset});
    }
    // Being stable, the sort leaves places at equal distance in the file order that
    // name_candidates gave them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const candidate& a, const candidate& b) { return a.distance < b.distance; });

    std::vector<text_parts> lines;
    for (const candidate& c : kept) {
        if (lines.size() >= max_lines)
            break;
        // Overwrites m_line, which is why this runs only after the matching loop is finished. It
        // locks the mutex again, which the recursive type allows.
        const place_record place = read_place(c.offset);
        const std::string shown = place_text(place);
        text_parts result;
        result.parts = highlight_matches(words, shown).parts;
        // Falls by one per line already added: the third line gets 98 and the 101st gets 0.
        result.score = 100 - static_cast<std::int32_t>(lines.size());
        result.text = std::to_string(place.id);
        lines.push_back(std::move(result));
    }
    return lines;
}

}  // namespace te
