// web/oauth_listener.cpp: one request over a loopback socket, plain or TLS.
#include "web/oauth_listener.h"

#include "web/listener_certificate.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>

namespace te {

namespace {

// Reads a request with `read_some` (bytes into a buffer, up to a count;
// 0 or less at the end or on failure) until it is complete or
// max_request_bytes long.
template <class reader>
std::string read_request(reader read_some)
{
    std::string received;
    char buffer[max_request_bytes];
    while (received.size() < max_request_bytes && !is_request_complete(received)) {
        const long got = read_some(buffer, max_request_bytes - received.size());
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string answer_text(const web_response& response)
{
    return response.headers + response.body;
}

using ssl_context = std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)>;
using ssl_connection = std::unique_ptr<SSL, void (*)(SSL*)>;

// A server context with a new key and certificate; null when the TLS
// library cannot make one.
ssl_context new_server_context()
{
    ssl_context context(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    auto identity = make_listener_identity();
    if (!context || !identity || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate(context.get(), identity->certificate.get()) != 1
        || SSL_CTX_use_PrivateKey(context.get(), identity->key.get()) != 1)
        return ssl_context(nullptr, &SSL_CTX_free);
    return context;
}

}  // namespace

std::string oauth_http_base(int port)
{
    return "http://localhost:" + std::to_string(port);
}

std::string oauth_https_base(int port)
{
    return "https://localhost:" + std::to_string(port);
}

web_response make_reply_page(const std::string& message, const reply_page_links& links, const std::string& status_line)
{
    web_response page;
    const std::string& site = links.web_site;
    page.body = "<!DOCTYPE HTML>\n<html>\n<head>\n"
                "<link rel = 'stylesheet' type = 'text/css' href = '" + links.font_service + "/css?family=Open Sans'>\n"
                "<link rel = 'stylesheet' type = 'text/css' media = 'screen' href = '" + site + "/static/css/reset.css' / >\n"
                "<link rel = 'stylesheet' type = 'text/css' media = 'screen' href = '" + site + "/static/css/screen.css' / >\n"
                "</head>\n<body>\n<div id = 'content-bg'>\n<div id = 'content'>\n"
                "<div class = 'header'><a href = '" + site + "'><img src = '" + site
                + "/static/images/title.png' border = '0' / ></a></div>\n"
                + message + "\n</div></div>\n</body>\n</html>";
    page.headers = status_line + "\nContent-Type: text/html\nContent-Length: " + std::to_string(page.body.size())
        + "\nConnection: close\n\n";
    return page;
}

platform::result<platform::socket_handle> listen_for_redirect(int port, bool https)
{
    return platform::listen_on_loopback(port, https ? 2 : 1);
}

platform::io_result serve_http_once(const platform::socket_handle& listener, const web_handler& handler)
{
    const auto connection = platform::accept_connection(listener);
    if (!connection)
        return connection.error();
    const std::string received = read_request([&](char* into, std::size_t count) -> long {
        const auto got = platform::receive_some(*connection, into, count);
        return got ? static_cast<long>(*got) : -1;
    });
    if (received.empty())
        return platform::io_result{ECONNRESET};
    const std::string answer = answer_text(handler(web_request::parse(received)));
    return platform::send_all(*connection, answer.data(), answer.size());
}

platform::io_result serve_https_once(const platform::socket_handle& listener, const web_handler& handler)
{
    platform::block_broken_pipe_signal();
    const auto connection = platform::accept_connection(listener);
    if (!connection)
        return connection.error();
    const ssl_context context = new_server_context();
    if (!context)
        return platform::io_result{EIO};
    const ssl_connection tls(SSL_new(context.get()), &SSL_free);
    if (!tls || SSL_set_fd(tls.get(), connection->fd()) != 1)
        return platform::io_result{EIO};
    if (SSL_accept(tls.get()) != 1) {
        ERR_clear_error();
        return platform::io_result{EPROTO};
    }
    const std::string received = read_request([&](char* into, std::size_t count) -> long {
        return SSL_read(tls.get(), into, static_cast<int>(count));
    });
    if (received.empty())
        return platform::io_result{ECONNRESET};
    const std::string answer = answer_text(handler(web_request::parse(received)));
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const int wrote = SSL_write(tls.get(), answer.data() + sent, static_cast<int>(answer.size() - sent));
        if (wrote <= 0) {
            ERR_clear_error();
            return platform::io_result{EPIPE};
        }
        sent += static_cast<std::size_t>(wrote);
    }
    SSL_shutdown(tls.get());
    return platform::io_result::success();
}

void wake_oauth_listener(int port)
{
    const auto connection = platform::connect_to_loopback(port);
    if (!connection)
        return;
    static constexpr char wake[] = "GET / HTTP/1.1\r\n\r\n";
    (void)platform::send_all(*connection, wake, sizeof wake - 1);
}

}  // namespace te
