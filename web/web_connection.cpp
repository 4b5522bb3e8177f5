// web/web_connection.cpp: requests on libcurl easy handles. A connection
// keeps one handle (and so libcurl's open connection) for the requests to
// one host; every request starts from curl_easy_reset, so no option of an
// earlier request carries over.
#include "web/web_connection.h"

#include "platform/staged_file.h"
#include "platform/write_fs.h"
#include "web/curl_library.h"
#include "web/transfer_stop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <cstring>
#include <optional>
#include <strings.h>
#include <string_view>

namespace te {

namespace {

void free_easy(CURL* easy) { curl::curl_easy_cleanup(easy); }
void free_headers(curl_slist* list) { curl::curl_slist_free_all(list); }

using curl_ptr = std::unique_ptr<CURL, void (*)(CURL*)>;
using header_list = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;
using answer = platform::result<web_response>;

// A new easy handle, loading libcurl on first use; null when it cannot be
// loaded or cannot start.
curl_ptr new_easy()
{
    return curl_ptr(curl::load() ? curl::curl_easy_init() : nullptr, &free_easy);
}

// Why no handle could be made, for a failure's text.
std::string no_handle_text()
{
    const std::string reason = curl::load_error();
    return reason.empty() ? "the HTTP library could not be started" : reason;
}

// True for a host name, IPv4 or bracketed IPv6 address, with an optional
// port: nothing that could end the authority or add user information.
bool is_valid_host(std::string_view host)
{
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '.' || c == '-'
            || c == '_' || c == ':' || c == '[' || c == ']';
    });
}

// True for an absolute path with its query: printable ASCII without blanks
// (callers percent-encode every text they put in).
bool is_valid_path(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    });
}

// True for an HTTP method name (a token of upper-case letters).
bool is_valid_verb(std::string_view verb)
{
    return !verb.empty() && verb.size() <= 16
        && std::all_of(verb.begin(), verb.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The host (and port) of an address, without user information, path, query
// or fragment: what a failure may name.
std::string host_of(std::string_view address)
{
    if (const auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    if (const auto at = address.rfind('@'); at != std::string_view::npos)
        address.remove_prefix(at + 1);
    return std::string(address);
}

// The errno value that stands for a libcurl failure.
int error_of(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return EINVAL;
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
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return EACCES;
    case CURLE_FILESIZE_EXCEEDED:
        return EFBIG;
    case CURLE_ABORTED_BY_CALLBACK:
        return ECANCELED;
    default:
        return EIO;
    }
}

// Where the bytes of an answer go. take() returns false to stop the
// transfer, after setting `error` and `cause`.
class body_sink {
public:
    virtual ~body_sink() = default;
    virtual bool take(const char* bytes, std::size_t count) = 0;
    int error = 0;
    std::string cause;
};

// The body in memory, up to a cap.
class memory_sink final : public body_sink {
public:
    explicit memory_sink(std::size_t cap) : m_cap(cap) {}
    bool take(const char* bytes, std::size_t count) override
    {
        if (count > m_cap - body.size()) {
            error = EFBIG;
            cause = "the answer is longer than " + std::to_string(m_cap) + " bytes";
            return false;
        }
        body.append(bytes, count);
        return true;
    }
    std::string body;

private:
    std::size_t m_cap;
};

std::size_t on_body(char* bytes, std::size_t size, std::size_t count, void* context)
{
    const std::size_t length = size * count;
    return static_cast<body_sink*>(context)->take(bytes, length) ? length : 0;
}

// One request as the easy handle is told it.
struct request_plan {
    std::string url;
    const std::string& verb;
    const std::string& header_text;
    const std::string& body;
    const char* protocols;  // "https" or "http"
    bool follow_redirects;
    long total_timeout_ms;  // 0: held to the rate floor
};

// What a transfer's progress callback watches: the stops, and the rate
// floor when the transfer has no total time-out. Set `error` and `cause`
// when it ends the transfer.
struct transfer_watch {
    transfer_watch(const fetch_options& watched, bool held_to_floor) : options(watched), floor(held_to_floor) {}
    const fetch_options& options;
    bool floor;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int error = 0;
    std::string cause;
};

// libcurl's progress callback: called at least about once a second, also
// while nothing moves. Non-zero ends the transfer.
int on_progress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    transfer_watch& watch = *static_cast<transfer_watch*>(context);
    if (is_transfer_stopped(watch.options.stop)) {
        watch.error = ECANCELED;
        watch.cause = "the transfer was stopped";
        return 1;
    }
    if (!watch.floor)
        return 0;
    const auto moved = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0))
        + static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                               - watch.start);
    if (elapsed.count() <= rate_floor_deadline_ms(watch.options, moved))
        return 0;
    watch.error = ETIMEDOUT;
    watch.cause = "the transfer fell below " + std::to_string(watch.options.min_average_bytes) + " bytes a second";
    return 1;
}

// Appends `line` to `lines`; false when memory runs out (`lines` is kept).
bool append_line(header_list& lines, const char* line)
{
    curl_slist* grown = curl::curl_slist_append(lines.get(), line);
    if (!grown)
        return false;
    (void)lines.release();  // `grown` is the same list, one line longer
    lines.reset(grown);
    return true;
}

// The header lines of `text`, plus "Expect:" (no 100-continue round trip)
// and, for a request that sends a body (even an empty one) without a
// Content-Type line, "Content-Type:" (libcurl would add a form type of its
// own). Null when the list cannot be built.
header_list header_lines(const std::string& text, bool has_body)
{
    header_list lines(nullptr, &free_headers);
    bool has_type = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty())
            continue;
        has_type = has_type || (line.size() >= 13 && strncasecmp(line.c_str(), "content-type:", 13) == 0);
        if (!append_line(lines, line.c_str()))
            return header_list(nullptr, &free_headers);
    }
    const bool built = append_line(lines, "Expect:") && (has_type || !has_body || append_line(lines, "Content-Type:"));
    return built ? std::move(lines) : header_list(nullptr, &free_headers);
}

// Sets every option of one request on `h`, which was just reset.
void configure(CURL* h, const request_plan& plan, const fetch_options& options, const header_list& headers,
               body_sink& sink, transfer_watch& watch, char* error_text)
{
    curl::curl_easy_setopt(h, CURLOPT_URL, plan.url.c_str());
    curl::curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, plan.protocols);
    curl::curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl::curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, plan.follow_redirects ? 1L : 0L);
    curl::curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl::curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl::curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl::curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    curl::curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(options.low_speed_bytes, 1L));
    curl::curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
    curl::curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, plan.total_timeout_ms);
    curl::curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl::curl_easy_setopt(h, CURLOPT_USERAGENT, "Tessavorin");
    curl::curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl::curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl::curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl::curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl::curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl::curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    curl::curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (!options.ca_file.empty())
        curl::curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    if (plan.verb == "HEAD") {
        curl::curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (plan.verb != "POST" && plan.body.empty()) {
        curl::curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        if (plan.verb != "GET")
            curl::curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, plan.verb.c_str());
    } else {
        curl::curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl::curl_easy_setopt(h, CURLOPT_POSTFIELDS, plan.body.data());
        curl::curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body.size()));
        if (plan.verb != "POST")
            curl::curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, plan.verb.c_str());
    }
}

answer failure(int error, const std::string& url, const std::string& cause)
{
    const std::string_view scheme = std::string_view(url).substr(0, url.find("://"));
    return answer::failure(error, std::string(scheme) + ": " + host_of(url) + ": " + cause);
}

// Runs `plan` on the reset handle `h`, the body going to `sink`. The status
// and content type of the answer, or why there is none.
answer perform(CURL* h, const request_plan& plan, const fetch_options& options, body_sink& sink)
{
    if (!is_valid_verb(plan.verb))
        return failure(EINVAL, plan.url, "refused method");
    if (is_transfer_stopped(options.stop))
        return failure(ECANCELED, plan.url, "the transfer was stopped");
    const header_list headers = header_lines(plan.header_text, plan.verb == "POST" || !plan.body.empty());
    if (!headers)
        return failure(ENOMEM, plan.url, "the request could not be built");
    char error_text[CURL_ERROR_SIZE] = "";
    transfer_watch watch(options, plan.total_timeout_ms <= 0);
    curl::curl_easy_reset(h);
    configure(h, plan, options, headers, sink, watch, error_text);
    const CURLcode code = curl::curl_easy_perform(h);
    if (code == CURLE_WRITE_ERROR && sink.error != 0)
        return failure(sink.error, plan.url, sink.cause);
    if (code == CURLE_ABORTED_BY_CALLBACK && watch.error != 0)
        return failure(watch.error, plan.url, watch.cause);
    if (code != CURLE_OK)
        return failure(error_of(code), plan.url, error_text[0] ? error_text : curl::curl_easy_strerror(code));
    web_response response;
    long status = 0;
    curl::curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    const char* type = nullptr;
    if (curl::curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.content_type = type;
    return response;
}

// The answer of a download: once the status is known, a 200 answer goes to
// a staged file beside the target and any other into memory.
class download_sink final : public body_sink {
public:
    download_sink(CURL* h, platform::write_fs_i& fs, const file_path& target, download_progress progress,
                  const fetch_options& options)
        : m_easy(h), m_file(fs, target.str()), m_progress(std::move(progress)), m_memory(options.max_body),
          m_options(options)
    {
    }

    bool take(const char* bytes, std::size_t count) override
    {
        if (!m_decided)
            decide();
        if (error != 0)
            return false;
        if (!m_to_file)
            return pass_on(m_memory.take(bytes, count), m_memory);
        if (count > m_options.max_download - std::min(m_written, m_options.max_download))
            return fail(EFBIG, "the download is longer than " + std::to_string(m_options.max_download) + " bytes");
        if (const platform::io_result wrote = m_file.file().write(bytes, count); !wrote)
            return fail(EIO, "the download could not be written: " + wrote.text());
        m_written += count;
        if (m_progress && !m_progress(m_written, announced()))
            return fail(ECANCELED, "the download was stopped");
        return true;
    }

    // After a complete transfer: puts a 200 answer in place (also an empty
    // one) or drops the temporary file.
    platform::io_result finish(int status)
    {
        if (status != 200) {
            m_file.discard();
            return platform::io_result::success();
        }
        if (!m_decided)
            decide();
        if (error != 0)
            return platform::io_result{error};
        return m_file.commit();
    }

    std::string& memory_body() { return m_memory.body; }

private:
    void decide()
    {
        m_decided = true;
        long status = 0;
        curl::curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200)
            return;
        m_to_file = true;
        const std::uint64_t length = announced();
        if (length > m_options.max_download) {
            (void)fail(EFBIG, "the download is longer than " + std::to_string(m_options.max_download) + " bytes");
            return;
        }
        if (const platform::io_result opened = m_file.open(); !opened)
            (void)fail(EIO, "the download could not be written: " + opened.text());
    }

    std::uint64_t announced() const
    {
        curl_off_t length = -1;
        curl::curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }

    bool fail(int why, std::string what)
    {
        if (error == 0) {
            error = why;
            cause = std::move(what);
        }
        return false;
    }

    bool pass_on(bool taken, const body_sink& from)
    {
        return taken || fail(from.error, from.cause);
    }

    CURL* m_easy;
    platform::staged_file m_file;
    download_progress m_progress;
    memory_sink m_memory;
    const fetch_options& m_options;
    bool m_decided = false;
    bool m_to_file = false;
    std::uint64_t m_written = 0;
};

}  // namespace

long rate_floor_deadline_ms(const fetch_options& options, std::uint64_t moved)
{
    return rate_floor_deadline_ms(options.min_average_bytes, options.rate_grace_ms, moved);
}

long rate_floor_deadline_ms(long min_average_bytes, long grace_ms, std::uint64_t moved)
{
    if (min_average_bytes <= 0)
        return std::numeric_limits<long>::max();
    const auto per_second = static_cast<std::uint64_t>(min_average_bytes);
    const std::uint64_t moving_ms = moved / per_second * 1000 + (moved % per_second) * 1000 / per_second;
    const std::uint64_t total = static_cast<std::uint64_t>(std::max(grace_ms, 0L)) + moving_ms;
    return static_cast<long>(std::min<std::uint64_t>(total, std::numeric_limits<long>::max()));
}

struct web_connection::handle {
    curl_ptr easy{nullptr, &free_easy};
    std::string origin;  // scheme and host of the open connection
};

web_connection::web_connection(fetch_options options)
    : m_options(std::move(options)), m_handle(std::make_unique<handle>()), m_fs(&platform::system_write_fs())
{
}

web_connection::~web_connection() = default;

void web_connection::close()
{
    m_handle->easy.reset();
    m_handle->origin.clear();
}

namespace {

// The handle of `connection` for `origin`: kept when the origin is the one
// before, opened anew otherwise. Null when libcurl cannot start.
CURL* handle_for(curl_ptr& easy, std::string& kept_origin, const std::string& origin)
{
    if (easy && kept_origin != origin)
        easy.reset();
    if (!easy) {
        easy = new_easy();
        kept_origin = easy ? origin : std::string();
    }
    return easy.get();
}

// Refuses a host or path that could change where the request goes.
std::optional<answer> refusal(const std::string& origin, const std::string& host, const std::string& path)
{
    if (!is_valid_host(host))
        return failure(EINVAL, origin, "refused host");
    if (!is_valid_path(path))
        return failure(EINVAL, origin, "refused path");
    return std::nullopt;
}

}  // namespace

platform::result<web_response> web_connection::send(const std::string& host, const std::string& path,
                                                    const std::string& verb, const std::string& header_text,
                                                    const std::string& body)
{
    const std::string origin = "https://" + host;
    if (auto refused = refusal(origin, host, path))
        return std::move(*refused);
    CURL* h = handle_for(m_handle->easy, m_handle->origin, origin);
    if (!h)
        return failure(ENOMEM, origin, no_handle_text());
    memory_sink sink(m_options.max_body);
    const request_plan plan{origin + path, verb, header_text, body, "https", false, m_options.total_timeout_ms};
    answer response = perform(h, plan, m_options, sink);
    if (response)
        response->body = std::move(sink.body);
    return response;
}

platform::result<web_response> web_connection::download_to_file(const std::string& host, const std::string& path,
                                                                const std::string& header_text,
                                                                const std::string& body, const file_path& target,
                                                                download_progress progress, bool secure)
{
    const std::string origin = (secure ? "https://" : "http://") + host;
    if (auto refused = refusal(origin, host, path))
        return std::move(*refused);
    CURL* h = handle_for(m_handle->easy, m_handle->origin, origin);
    if (!h)
        return failure(ENOMEM, origin, no_handle_text());
    download_sink sink(h, *m_fs, target, std::move(progress), m_options);
    static const std::string get = "GET";
    const request_plan plan{origin + path, get, header_text, body, secure ? "https" : "http", false, 0};
    answer response = perform(h, plan, m_options, sink);
    if (!response)
        return response;  // the sink's staged file goes with it
    if (const platform::io_result placed = sink.finish(response->status); !placed)
        return failure(EIO, origin, "the download could not be put in place: " + placed.text());
    if (response->status != 200)
        response->body = std::move(sink.memory_body());
    return response;
}

platform::result<http_answer> http_get(const std::string& address, const std::string& header_text,
                                       const fetch_options& options)
{
    using got = platform::result<http_answer>;
    if (address.size() < 8 || strncasecmp(address.c_str(), "https://", 8) != 0)
        return got::failure(EINVAL, "https: not an https address");
    const std::string_view rest = std::string_view(address).substr(8);
    const std::size_t path_start = rest.find_first_of("/?#");
    const std::string host(rest.substr(0, path_start));
    if (!is_valid_host(host) || (path_start != std::string_view::npos && !is_valid_path("/" + std::string(rest.substr(path_start)))))
        return got::failure(EINVAL, "https: refused address");
    const curl_ptr easy = new_easy();
    if (!easy)
        return got::failure(ENOMEM, "https: " + no_handle_text());
    memory_sink sink(options.max_body);
    static const std::string get = "GET";
    const std::string no_body;
    const request_plan plan{address, get, header_text, no_body, "https", true, options.total_timeout_ms};
    answer response = perform(easy.get(), plan, options, sink);
    if (!response)
        return got::failure(response.error().error, response.text());
    if (response->status < 200 || response->status > 299)
        return got::failure(EPROTO, "https: " + host + ": answered status " + std::to_string(response->status));
    return http_answer{std::move(sink.body), response->status};
}

}  // namespace te
