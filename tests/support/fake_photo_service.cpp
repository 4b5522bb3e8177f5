// tests/support/fake_photo_service.cpp: the web suite's loopback HTTPS
// server as a photo library of its own, for trying online accounts in the
// running program by hand (never installed).
//
//   tsv-fake-photos [--repeat-token | --drip] CONFIG_FOLDER PHOTO...
//
// Serves the given JPEG files as one library with the answers the tests'
// fake gives (token, listing, item addresses, renditions, downloads), a
// consent page that sends the browser straight back with a code, and
// writes CONFIG_FOLDER/Tessavorin/services.conf naming it, with its test
// authority as "ca_file". Start the program with XDG_CONFIG_HOME set to
// CONFIG_FOLDER. Each request line is printed; the server runs until its
// standard input closes or it is stopped.
//
// Misbehaving services, for trying the program's defences: --repeat-token
// answers every listing page with the same "nextPageToken" (a listing that
// followed it would never end); --drip sends the listing pages and the
// first sign-in's token answer at 1.1 KB a second, padded to 1 MiB (just
// above the stall speed: a transfer without an overall deadline would take
// hours); a later sign-in gets its tokens at once, so that an account can
// be added and its listing tried.
#include "foundation/text_codecs.h"
#include "support/temp_folder.h"
#include "web/tls_test_server.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using test_support::test_reply;

struct photo {
    std::string id;
    std::string name;
    std::string bytes;
};

std::string item_json(const photo& p, const std::string& host, int day)
{
    return R"({"id":")" + p.id + R"(","filename":")" + p.name + R"(","baseUrl":"https://)" + host + "/r/" + p.id
        + R"(","productUrl":"https://)" + host + "/p/" + p.id + R"(","mediaMetadata":{"creationTime":"2024-05-)"
        + (day < 10 ? "0" : "") + std::to_string(day) + R"(T10:00:00Z","width":"64","height":"48","photo":{}}})";
}

// The query entry `name` of the request line `line`, decoded; empty when
// absent.
std::string query_value(const std::string& line, const std::string& name)
{
    const std::string target = line.substr(0, line.rfind(' '));
    for (std::size_t at = target.find('?'); at != std::string::npos; at = target.find('&', at + 1)) {
        if (target.compare(at + 1, name.size() + 1, name + "=") != 0)
            continue;
        const std::size_t from = at + name.size() + 2;
        const std::size_t end = target.find('&', from);
        return str::url_decode(target.substr(from, end == std::string::npos ? end : end - from)).value_or("");
    }
    return {};
}

// The consent page at once sends the browser back to the redirect address
// with a code and the state it was given, as a user's consent would.
test_reply consent(const std::string& line)
{
    const std::string back = query_value(line, "redirect_uri") + "?code=walk-code&state="
        + str::url_encode(query_value(line, "state"));
    return {302, "", "", 0, "Location: " + back + "\r\n"};
}

enum class misbehaviour { none, repeat_token, drip };

// `reply` sent at 1.1 KB a second, its body padded with blanks to 1 MiB.
test_reply dripping(test_reply reply)
{
    reply.body.resize(std::max<std::size_t>(reply.body.size(), 1 << 20), ' ');
    reply.drip_ms = 100;
    reply.drip_bytes = 110;
    return reply;
}

// The answer to one request: the same routes as the shell suite's fake,
// and the consent page.
test_reply answer(const std::string& request, const std::string& host, const std::vector<photo>& photos,
                  misbehaviour mode)
{
    const std::string line = request.substr(0, request.find("\r\n"));
    std::cout << line.substr(0, line.find('?')) << std::endl;  // the query holds the attempt's state
    if (line.rfind("GET /o/oauth2/auth?", 0) == 0)
        return consent(line);
    if (line.rfind("POST /token ", 0) == 0) {
        const test_reply tokens{
            200, R"({"access_token":"fresh","expires_in":3600,"refresh_token":"walk-refresh","scope":"photos"})"};
        static std::atomic<int> exchanges{0};
        const bool exchange = request.find("grant_type=authorization_code") != std::string::npos;
        return exchange && mode == misbehaviour::drip && exchanges++ == 0 ? dripping(tokens) : tokens;
    }
    if (line.rfind("GET /v1/mediaItems?pageSize=100", 0) == 0 || line.rfind("POST /v1/mediaItems:search", 0) == 0) {
        std::string items;
        for (std::size_t i = 0; i < photos.size(); ++i)
            items += (i ? "," : "") + item_json(photos[i], host, static_cast<int>(i % 28) + 1);
        const std::string next = mode == misbehaviour::repeat_token ? R"(,"nextPageToken":"again")" : "";
        const test_reply page{200, R"({"mediaItems":[)" + items + "]" + next + "}"};
        return mode == misbehaviour::drip ? dripping(page) : page;
    }
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const photo& p = photos[i];
        if (line.rfind("GET /v1/mediaItems/" + p.id + " ", 0) == 0)
            return {200, item_json(p, host, static_cast<int>(i % 28) + 1)};
        if (line.rfind("GET /r/" + p.id + "=", 0) == 0)
            return {200, p.bytes, "image/jpeg"};
    }
    return {404, R"({"error":"no route"})"};
}

}  // namespace

int main(int argc, char** argv)
{
    misbehaviour mode = misbehaviour::none;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--repeat-token")
        mode = misbehaviour::repeat_token;
    else if (argc > 1 && std::string(argv[1]) == "--drip")
        mode = misbehaviour::drip;
    first += mode == misbehaviour::none ? 0 : 1;
    if (argc < first + 2) {
        std::cerr << "usage: tsv-fake-photos [--repeat-token | --drip] CONFIG_FOLDER PHOTO...\n";
        return 2;
    }
    std::vector<photo> photos;
    for (int i = first + 1; i < argc; ++i)
        photos.push_back({"cloud-" + std::to_string(i - first), std::filesystem::path(argv[i]).filename().string(),
                          test_support::read_file(argv[i])});
    std::string host;
    test_support::tls_test_server library(
        [&](const std::string& request) { return answer(request, host, photos, mode); });
    host = library.host();
    const std::filesystem::path folder = std::filesystem::path(argv[first]) / "Tessavorin";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "services.conf") << "google_photos_client_id = walk-id\ngoogle_photos_client_secret = walk-secret\n"
                                            << "google_auth_host = " << host << "\ngoogle_token_host = " << host
                                            << "\ngoogle_token_path = /token\ngoogle_library_host = " << host
                                            << "\nca_file = " << library.ca_file() << "\n";
    std::cout << "serving " << photos.size() << " photos at https://" << host << std::endl;
    char ignored[256];
    while (::read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
    return 0;
}
