// Fuzz target: the bytes a local listener receives from whatever connects to
// it. Any bytes must give a request without crashing, and what the reader
// gives must hold together: the path holds no "?", "#" or blank, and every
// query entry was in the received text.
#include "web/web_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const te::web_request request = te::web_request::parse(text);
    if (request.path.find_first_of("?# ") != std::string::npos)
        std::abort();
    if (request.body.size() > text.size() || request.verb.size() > text.size())
        std::abort();
    for (const auto& [name, value] : request.query) {
        if (text.find(name) == std::string_view::npos || text.find(value) == std::string_view::npos)
            std::abort();
    }
    (void)te::is_request_complete(text);
    if (te::split_text(text, '&').empty())
        std::abort();
    return 0;
}
