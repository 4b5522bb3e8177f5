// foundation/text_parts.cpp: highlighted auto-complete lines.
#include "foundation/text_parts.h"

#include "foundation/fold.h"
#include "foundation/words.h"

#include <algorithm>
#include <stdexcept>

namespace te {

namespace {

// The match of the first typed word in `text_word`: a word of one
// character matches the folded first character, a longer word anywhere;
// the null range when it does not match.
str::text_range match_first_word(str::text_range word, str::text_range text_word)
{
    // An empty word counts as no match, which is how highlight_match comes to return nothing for
    // an empty query.
    if (word.empty() || text_word.empty())
        return {};
    // One character means one code point, so a single accented letter of several bytes is still
    // held to the start of the text word.
    if (str::is_one_character(word))
        return str::match_first_character(word, text_word);
    return str::find_folded(text_word, word);
}

}  // namespace

std::string text_parts::visible_text() const
{
    std::string visible;
    for (const text_part& part : parts) {
        // Key and gap parts carry structure, not display text, so they are left out here and
        // therefore also out of the order that less() gives.
        if (part.kind == text_part::plain || part.kind == text_part::matched)
            visible += part.text;
    }
    return visible;
}

std::string text_parts::to_query_text(bool quote) const
{
    std::string out;
    // Plain and matched parts gather here first, because quoting has to see the whole value:
    // 'holi' matched and 'day' plain must be quoted as one word, not two.
    std::string value;
    // Set by a gap and cleared by the next key or text part. The blank is thus written only once
    // something follows, and a line ending in a gap gets no trailing blank.
    bool separate = false;
    bool keyed = false;  // the value being collected follows a key
    const auto write = [&](str::text_range item, bool quoted) {
        out += quoted ? str::quote_if_needed(item) : item.str();
    };
    const auto blank_if_due = [&] {
        if (separate)
            out += ' ';
    };
    for (const text_part& part : parts) {
        switch (part.kind) {
        case text_part::key:
            blank_if_due();
            separate = false;
            write(part.text, quote);
            out += ':';
            keyed = true;
            break;
        case text_part::gap:
            blank_if_due();
            // Must run before `keyed` is cleared below, since that flag decides whether this value
            // is quoted.
            write(value, quote && keyed);
            value.clear();
            keyed = false;
            separate = true;
            break;
        case text_part::plain:
        case text_part::matched:
            // The blank goes out when the value's first part arrives, although the value itself is
            // written later; further parts of the same value find `separate` already false.
            blank_if_due();
            separate = false;
            value += part.text;
            break;
        default:
            break;
        }
    }
    // A line that does not end in a gap still has its last value waiting. Its blank, if one was
    // due, is already written.
    if (!value.empty())
        write(value, quote && keyed);
    return out;
}

bool text_parts::less(const text_parts& a, const text_parts& b)
{
    // Reversed on purpose: less() means "listed earlier", so score 5 comes before score 3.
    if (a.score != b.score)
        return a.score > b.score;
    // Equal texts give false in both directions, as a sort's comparison requires.
    return str::icmp(a.visible_text().c_str(), b.visible_text().c_str()) < 0;
}

std::vector<text_part> text_parts::make_plain(std::string text)
{
    return {{std::move(text), text_part::plain}};
}

void text_parts::add_part(std::vector<text_part>& parts, std::string text, bool matched)
{
    parts.push_back({std::move(text), matched ? text_part::matched : text_part::plain});
}

void text_parts::insert_front(std::vector<text_part>& parts, std::string text, std::int32_t kind)
{
    parts.insert(parts.begin(), text_part{std::move(text), kind});
}

void text_parts::append_with_match(std::vector<text_part>& parts, const std::string& key, std::string_view text,
                                   std::size_t begin, std::size_t end)
{
    if (begin > text.size())
        throw std::out_of_range("text_parts: a match begins past the end of its text");
    // Keeps begin <= end <= size, so the substr calls below cannot wrap. With 5 bytes, begin 3 and
    // end 9 the match is [3, 5); with end 1 it is empty, yet still appended as a matched part.
    end = std::max(begin, std::min(end, text.size()));
    if (!key.empty())
        parts.push_back({key, text_part::key});
    if (begin > 0)
        parts.push_back({std::string(text.substr(0, begin)), text_part::plain});
    parts.push_back({std::string(text.substr(begin, end - begin)), text_part::matched});
    if (end < text.size())
        parts.push_back({std::string(text.substr(end)), text_part::plain});
    // Closes the item: to_query_text writes the collected value at this gap and separates what
    // comes next with a blank.
    parts.push_back({std::string(), text_part::gap});
}

void text_parts::split_at_matches(std::vector<text_part>& parts, str::text_range text,
                                  std::vector<str::text_range> matches)
{
    // The single pass below only moves forward, so it needs the ranges ordered by begin. Which of
    // two ranges with the same begin comes first does not change the bytes covered.
    std::sort(matches.begin(), matches.end(),
              [](str::text_range a, str::text_range b) { return a.begin < b.begin; });
    // Everything before `cursor` has already been appended to `parts`; it never moves back, which
    // is what keeps a byte from appearing twice.
    const char* cursor = text.begin;
    for (const str::text_range match : matches) {
        if (cursor < match.begin) {
            parts.push_back({std::string(cursor, match.begin), text_part::plain});
            cursor = match.begin;
        }
        // Only the part of a match beyond the cursor is added. Matches [0, 3) and [2, 5) give the
        // matched parts [0, 3) and [3, 5); a match lying wholly inside an earlier one adds
        // nothing.
        if (cursor < match.end) {
            parts.push_back({std::string(cursor, match.end), text_part::matched});
            cursor = match.end;
        }
    }
    if (cursor < text.end)
        parts.push_back({std::string(cursor, text.end), text_part::plain});
}

std::optional<std::vector<text_part>> highlight_match(str::text_range query, str::text_range text)
{
    const str::text_range found = match_first_word(query, text);
    if (found.is_null())
        return std::nullopt;
    std::vector<text_part> parts;
    // The found range points into `text` itself, so subtracting its start gives byte offsets.
    text_parts::append_with_match(parts, {}, text.view(), static_cast<std::size_t>(found.begin - text.begin),
                                  static_cast<std::size_t>(found.end - text.begin));
    return parts;
}

highlighted_text highlight_matches(const std::vector<str::text_range>& words, str::text_range text)
{
    std::vector<str::text_range> matches;
    if (!words.empty()) {
        const std::vector<str::text_range> text_words = str::split(text, str::is_list_separator);
        for (const str::text_range text_word : text_words) {
            // Only the first typed word goes through the one-character rule; the later ones are
            // searched anywhere in a text word, even when they are one character long.
            const str::text_range found = match_first_word(words.front(), text_word);
            if (!found.is_null()) {
                matches.push_back(found);
                break;
            }
        }
        // An empty `matches` here means the first word failed, and the further words are then not
        // tried.
        for (std::size_t i = 1; i < words.size() && !matches.empty(); ++i) {
            for (const str::text_range text_word : text_words) {
                const str::text_range found = str::find_folded(text_word, words[i]);
                if (!found.is_null()) {
                    matches.push_back(found);
                    break;
                }
            }
        }
    }
    highlighted_text out;
    // Each typed word adds at most one match, so equal counts mean that every word was found. With
    // no words both are 0 and the result is true.
    out.every_word_found = matches.size() == words.size();
    // The count above must be taken first, because `matches` is moved away here.
    text_parts::split_at_matches(out.parts, text, std::move(matches));
    return out;
}

}  // namespace te
