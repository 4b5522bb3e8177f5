// tools/tsv-probe/http_command.cpp: `tsv-probe http VERB URL [--ca FILE]`
// sends one request with the program's HTTP client to an https address and
// prints one JSON line: the status, the content type and the body's byte
// count, or why no answer came (exit status 1).
#include "probe.h"

#include "web/web_connection.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace http_probe {

int run_http(std::span<char*> args)
{
    if (args.size() != 2 && !(args.size() == 4 && std::strcmp(args[2], "--ca") == 0)) {
        std::fprintf(stderr, "usage: tsv-probe http VERB URL [--ca FILE]\n");
        return 2;
    }
    te::fetch_options options;
    if (args.size() == 4)
        options.ca_file = args[3];
    const std::string_view url = args[1];
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme) {
        std::printf("{\"error\":%s}\n", probe::json_quote("not an https address").c_str());
        return 1;
    }
    const std::string_view rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    const std::string host(rest.substr(0, slash));
    const std::string path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    te::web_connection connection(options);
    const auto answer = connection.send(host, path, args[0], {}, {});
    if (!answer) {
        std::printf("{\"error\":%s}\n", probe::json_quote(answer.text()).c_str());
        return 1;
    }
    std::printf("{\"status\":%d,\"content_type\":%s,\"bytes\":%zu}\n", answer->status,
                probe::json_quote(answer->content_type).c_str(), answer->body.size());
    return 0;
}

const probe::registration http("http", "VERB URL [--ca FILE]   one request: status, content type, byte count",
                               run_http);

}  // namespace http_probe
