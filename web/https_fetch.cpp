// web/https_fetch.cpp: the HTTPS GET on a libcurl easy handle.
#include "web/https_fetch.h"

#include "foundation/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

namespace te {

namespace {

struct body_sink {
    std::string bytes;
    std::size_t cap;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& sink = *static_cast<body_sink*>(context);
    const std::size_t length = size * count;
    if (length > sink.cap - sink.bytes.size())
        return 0;  // over the cap: ends the transfer with an error
    sink.bytes.append(data, length);
    return length;
}

// The host (and port) of an https address, without user information, path,
// query or fragment: what a failure may name.
std::string host_of(std::string_view address)
{
    address.remove_prefix(std::min(address.size(), std::string_view("https://").size()));
    address = address.substr(0, address.find_first_of("/?#"));
    if (const auto at = address.rfind('@'); at != std::string_view::npos)
        address.remove_prefix(at + 1);
    return std::string(address);
}

// The errno value that stands for a libcurl failure.
int error_of(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return EHOSTUNREACH;
    case CURLE_COULDNT_CONNECT:
        return ECONNREFUSED;
    case CURLE_OPERATION_TIMEDOUT:
        return ETIMEDOUT;
    case CURLE_SSL_CONNECT_ERROR:  // a peer the handshake does not verify ends here too
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return EACCES;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return EFBIG;
    default:
        return EIO;
    }
}

using fetched = platform::result<std::string>;

fetched failure(int error, const std::string& address, const std::string& cause)
{
    return fetched::failure(error, "https: " + host_of(address) + ": " + cause);
}

// A POST's body and its Content-Type.
struct post_request {
    const std::string& content_type;
    const std::string& body;
};

// The answer to `address`: a GET, or a POST of `post` when not null.
fetched perform(const std::string& address, const fetch_options& options, const post_request* post)
{
    if (!str::istarts_with(address.c_str(), "https://"))
        return fetched::failure(EINVAL, "https: not an https address");
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(initialised ? curl_easy_init() : nullptr, &curl_easy_cleanup);
    if (!curl)
        return failure(ENOMEM, address, "the HTTP library could not be started");
    body_sink sink{{}, options.max_body};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Tessavorin");
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (!options.ca_file.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
        post ? curl_slist_append(curl_slist_append(nullptr, ("Content-Type: " + post->content_type).c_str()), "Expect:")
             : nullptr,
        &curl_slist_free_all);
    if (post) {
        if (!headers)
            return failure(ENOMEM, address, "the request could not be built");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, post->body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    if (const CURLcode code = curl_easy_perform(h); code != CURLE_OK)
        return failure(error_of(code), address, curl_easy_strerror(code));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return failure(EPROTO, address, "answered status " + std::to_string(status));
    return std::move(sink.bytes);
}

}  // namespace

platform::result<std::string> https_fetch(const std::string& address, const fetch_options& options)
{
    return perform(address, options, nullptr);
}

platform::result<std::string> https_post(const std::string& address, const std::string& content_type,
                                         const std::string& body, const fetch_options& options)
{
    const post_request post{content_type, body};
    return perform(address, options, &post);
}

}  // namespace te
