// web/web_request.cpp: the request line and head of a received request.
#include "web/web_request.h"

#include <charconv>

namespace te {

namespace {

// The end of the head in `text` (the position after the empty line's "\n"),
// or npos when the text ends first; `line` receives the request line.
std::size_t read_head(std::string_view text, std::string_view& line)
{
    bool first = true;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view current = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Both "\r\n" and bare "\n" line ends work, since a single "\r" is dropped before the test
        // for an empty line.
        if (!current.empty() && current.back() == '\r')
            current.remove_suffix(1);
        // Only an empty line closed by "\n" ends the head: text that stops after "\r\n\r" still
        // yields npos.
        if (current.empty() && end != std::string_view::npos)
            return end + 1;
        // The view points into `text` and is set even if the head never ends, so parse can read a
        // lone request line.
        if (first)
            line = current;
        first = false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return std::string_view::npos;
}

void read_query(std::string_view query, std::map<std::string, std::string>& entries)
{
    for (const std::string& piece : split_text(query, '&')) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        // The first "=" divides the piece, so "a=b=c" stores "b=c" under "a"; assignment lets a
        // repeated name replace the earlier value.
        entries[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
}

}  // namespace

std::vector<std::string> split_text(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        if (at > start)
            pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    // Added even when empty, so the result has at least one piece; parse relies on this when it
    // reads words[0].
    pieces.emplace_back(text.substr(start));
    return pieces;
}

web_request web_request::parse(std::string_view text)
{
    web_request request;
    std::string_view line;
    const std::size_t head_end = read_head(text, line);
    if (head_end != std::string_view::npos)
        request.body = text.substr(head_end);
    const std::vector<std::string> words = split_text(line, ' ');
    request.verb = words[0];
    if (words.size() < 2)
        return request;
    std::string_view target = words[1];
    // The fragment is cut off before the query is sought, so a "?" after "#" stays in it:
    // "/cb?a=1#b?c" gives path "/cb", entry a=1 and fragment "b?c".
    if (const std::size_t hash = target.find('#'); hash != std::string_view::npos) {
        request.fragment = target.substr(hash + 1);
        target = target.substr(0, hash);
    }
    if (const std::size_t question = target.find('?'); question != std::string_view::npos) {
        read_query(target.substr(question + 1), request.query);
        target = target.substr(0, question);
    }
    request.path = target;
    return request;
}

bool is_request_complete(std::string_view received)
{
    std::string_view line;
    const std::size_t head_end = read_head(received, line);
    if (head_end == std::string_view::npos)
        return false;
    // Field names match in any letter case through this lowered copy, which leaves out the body so
    // that its bytes cannot pass for a header line.
    std::string head(received.substr(0, head_end));
    for (char& c : head)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // The leading "\n" ties the match to the start of a line, so "x-content-length:" is not taken;
    // with it the name and colon make the 16 characters skipped below.
    const std::size_t field = head.find("\ncontent-length:");
    std::size_t announced = 0;
    if (field != std::string::npos) {
        std::size_t digits = field + 16;
        while (digits < head.size() && (head[digits] == ' ' || head[digits] == '\t'))
            ++digits;
        const auto [end, error] = std::from_chars(head.data() + digits, head.data() + head.size(), announced);
        if (error != std::errc())
            announced = 0;
    }
    // `head_end` is at most the size received, so the subtraction cannot wrap; a 40-byte head
    // announcing 5 is complete from 45 bytes on.
    return received.size() - head_end >= announced;
}

}  // namespace te
