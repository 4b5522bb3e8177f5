// web/https_fetch.cpp: the HTTPS GET on a libcurl easy handle.
#include "web/https_fetch.h"

#include "foundation/text.h"

#include <curl/curl.h>

#include <memory>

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

}  // namespace

std::optional<std::string> https_fetch(const std::string& address, const fetch_options& options)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised || !str::istarts_with(address.c_str(), "https://"))
        return std::nullopt;
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::nullopt;
    body_sink sink{{}, options.max_body};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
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
    if (curl_easy_perform(h) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return std::nullopt;
    return std::move(sink.bytes);
}

}  // namespace te
