// tools/tsv-probe/main.cpp: the developer probe's entry point and registry.
// Makes the behaviour of the core library visible from a shell:
//   tsv-probe SUBCOMMAND ARGS...
#include "probe.h"

#include <cstdio>
#include <cstring>
#include <map>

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

std::string json_quote(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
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
    if (argc < 2)
        return probe::print_usage();
    const auto found = probe::commands().find(argv[1]);
    if (found == probe::commands().end())
        return probe::print_usage();
    return found->second.run(std::span<char*>(argv + 2, argv + argc));
}
