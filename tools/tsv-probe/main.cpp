// tools/tsv-probe/main.cpp: the developer probe's entry point and registry.
// Makes the behaviour of the core library visible from a shell:
//   tsv-probe SUBCOMMAND ARGS...
#include "probe.h"

#include "foundation/text.h"
#include "platform/threads.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace probe {
namespace {

struct entry {
    const char* usage;
    command_fn run;
};

std::map<std::string, entry>& commands()
{
    static std::map<std::string, entry> table;
    return table;
}

int print_usage()
{
    std::fprintf(stderr, "usage: tsv-probe SUBCOMMAND ARGS...\n");
    for (const auto& [name, e] : commands())
        std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage);
    return 2;
}

}  // namespace

registration::registration(const char* name, const char* usage, command_fn run)
{
    commands()[name] = entry{usage, run};
}

namespace {

// The length of the valid UTF-8 sequence at `p`, or 0 when the byte there
// starts none (a stray continuation, an overlong form, a surrogate, a cut
// sequence).
std::size_t utf8_sequence_at(const std::string& text, std::size_t p)
{
    const auto lead = static_cast<unsigned char>(text[p]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || p + length > text.size() || !str::is_valid_utf8(text.data() + p, length))
        return 0;
    return length;
}

}  // namespace

std::string absolute_path(const char* text)
{
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(text, failed);
    return failed ? std::string(text) : absolute.lexically_normal().string();
}

std::string json_quote(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Valid UTF-8 is copied; any other byte is written as the
            // character of its Latin-1 reading, so every line is strict JSON.
            if (const std::size_t length = utf8_sequence_at(text, i)) {
                out.append(text, i, length);
                i += length - 1;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace probe

int main(int argc, char** argv)
{
    platform::tune_allocator_for_workers();
    if (argc < 2)
        return probe::print_usage();
    const auto found = probe::commands().find(argv[1]);
    if (found == probe::commands().end())
        return probe::print_usage();
    return found->second.run(std::span<char*>(argv + 2, argv + argc));
}
