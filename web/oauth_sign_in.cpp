// web/oauth_sign_in.cpp: the listener thread, the code exchange and the wait.
#include "web/oauth_sign_in.h"

#include "foundation/digests.h"
#include "foundation/error_log.h"
#include "foundation/text.h"
#include "foundation/text_codecs.h"
#include "web/token_answer.h"
#include "web/transfer_stop.h"

#include <openssl/rand.h>

#include <cerrno>
#include <thread>

namespace te {

// The session's shared state, for this file's functions.
class oauth_session_access {
public:
    explicit oauth_session_access(oauth_session& session) : m(session) {}
    std::mutex& mutex() { return m.m_mutex; }
    std::condition_variable& changed() { return m.m_changed; }
    platform::event& stop() { return m.m_stop; }
    std::stop_source& transfers() { return m.m_transfers; }
    bool& cancelled() { return m.m_cancelled; }
    bool& ended() { return m.m_ended; }
    std::string& failure() { return m.m_failure; }

private:
    oauth_session& m;
};

namespace {

// Base64url without padding of `count` bytes.
std::string base64url(const void* bytes, std::size_t count)
{
    std::string text = str::base64_encode(bytes, count);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

// `count` random bytes as base64url; empty when no randomness is available.
std::string random_text(std::size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        return {};
    return base64url(bytes.data(), bytes.size());
}

bool same_ignoring_case(const std::string& a, const char* b)
{
    return str::icmp(a.c_str(), b) == 0;
}

// What one attempt's handler knows and fills.
struct exchange_context {
    const oauth_endpoints& endpoints;
    const oauth_setup& setup;
    fetch_options token_options;  // the setup's, stopped by the session's cancel
    std::string redirect_address;
    std::string state;
    std::string verifier;
    oauth_tokens& tokens;
    bool exchanged = false;  // the redirect with the state came: the listener ends
};

web_response not_found()
{
    web_response answer;
    answer.headers = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return answer;
}

std::string outcome_message(bool done)
{
    return std::string("<h1>")
        + (done ? "Tessavorin has been authorized" : "That is weird. Tessavorin has failed to be authorized.")
        + "</h1>";
}

// The value of the query entry `name`, decoded; empty when absent or badly
// encoded.
std::string query_value(const web_request& request, const char* name)
{
    const auto entry = request.query.find(name);
    if (entry == request.query.end())
        return {};
    return str::url_decode(entry->second).value_or(std::string());
}

// The form body of the code exchange.
std::string exchange_form(const exchange_context& context, const std::string& code)
{
    const oauth_endpoints& e = context.endpoints;
    std::string form = "code=" + str::url_encode(code) + "&client_id=" + str::url_encode(e.client_id) + "&";
    if (e.send_client_secret)
        form += "client_secret=" + str::url_encode(e.client_secret) + "&";
    form += "redirect_uri=" + str::url_encode(context.redirect_address) + "&grant_type=authorization_code"
        + "&code_verifier=" + str::url_encode(context.verifier);
    return form;
}

// Exchanges `code` at the token endpoint; true when it answered 200 (the
// members it sent are then in the tokens).
bool exchange_code(const exchange_context& context, const std::string& code)
{
    web_connection connection(context.token_options);
    const auto answer = connection.send(context.endpoints.token_host, context.endpoints.token_path, "POST",
                                        "Content-Type: application/x-www-form-urlencoded",
                                        exchange_form(context, code));
    if (!answer || answer->status != 200)
        return false;
    if (const auto read = read_token_answer(answer->body)) {
        oauth_tokens& tokens = context.tokens;
        tokens.access_token = read->access_token.value_or(tokens.access_token);
        tokens.refresh_token = read->refresh_token.value_or(tokens.refresh_token);
        tokens.scope = read->scope.value_or(tokens.scope);
        tokens.expires_in = read->expires_in.value_or(tokens.expires_in);
    }
    return true;
}

// The answer to one request the listener receives: the redirect that
// brings the attempt's state back is exchanged (once); anything else is
// refused and the listener goes on waiting.
web_response handle_redirect(exchange_context& context, const web_request& request)
{
    if (!same_ignoring_case(request.verb, "get") || !same_ignoring_case(request.path, context.endpoints.redirect_path.c_str()))
        return not_found();
    if (context.exchanged || query_value(request, "state") != context.state)
        return make_reply_page(outcome_message(false), context.setup.page_links, "HTTP/1.1 400 Bad Request");
    context.exchanged = true;
    const bool done = exchange_code(context, query_value(request, "code"));
    context.tokens.done = done;
    return make_reply_page(outcome_message(done), context.setup.page_links);
}

// Why a listener that ended with `served` (and no tokens) did not sign in.
std::string listener_failure(const exchange_context& context, platform::io_result served)
{
    if (context.exchanged)
        return "The service did not accept the sign-in.";
    if (served.error == ETIMEDOUT)
        return "No answer came from the browser in time.";
    return "The sign-in listener failed: " + served.text();
}

// The listener thread's body: serves until the redirect was exchanged, the
// session is cancelled or its time runs out, then tells the session.
// Nothing leaves it as an exception.
void run_listener(oauth_session& session, redirect_listener listener, exchange_context& context)
{
    oauth_session_access shared(session);
    const web_handler handler = [&](const web_request& request) { return handle_redirect(context, request); };
    listener_limits limits;
    limits.stop = &shared.stop();
    limits.closing = context.setup.closing;
    limits.finished = [&] { return context.exchanged; };
    limits.connection_ms = context.setup.connection_ms;
    limits.total_ms = context.setup.sign_in_ms;
    platform::io_result served{EIO};
    try {
        served = context.endpoints.use_https_listener ? serve_https_once(listener, handler, limits)
                                                      : serve_http_once(listener, handler, limits);
    } catch (const std::exception& error) {
        log_exception("void te::oauth_listener_thread(void)", error);
    }
    listener = redirect_listener();
    const std::lock_guard lock(shared.mutex());
    shared.ended() = true;
    if (!context.tokens.done && !shared.cancelled() && served.error != ECANCELED)
        shared.failure() = listener_failure(context, served);
    shared.changed().notify_all();
}

std::string with_challenge(std::string consent, const std::string& state, const std::string& verifier)
{
    consent += consent.find('?') == std::string::npos ? '?' : '&';
    return consent + "state=" + str::url_encode(state) + "&code_challenge=" + pkce_challenge(verifier)
        + "&code_challenge_method=S256";
}

// Why the listener could not be bound to `port`, for the user.
std::string bind_failure(int port, const platform::result<redirect_listener>& bound)
{
    std::string text = "The sign-in cannot receive the browser's answer on port " + std::to_string(port) + ": "
        + bound.text() + ".";
    if (bound.error().error == EADDRINUSE)
        text += " Another program (or another sign-in) uses the port; close it and try again.";
    return text;
}

}  // namespace

std::string pkce_challenge(const std::string& verifier)
{
    sha256 digest;
    digest.update(verifier.data(), verifier.size());
    std::uint8_t bytes[sha256::digest_size];
    digest.finish(bytes);
    return base64url(bytes, sizeof bytes);
}

oauth_tokens start_oauth_listener(oauth_session& session, const oauth_endpoints& endpoints,
                                  const consent_builder& consent_for)
{
    oauth_session_access shared(session);
    const oauth_setup& setup = session.setup();
    oauth_tokens tokens;
    const bool https = endpoints.use_https_listener;
    exchange_context context{endpoints, setup, setup.token_options, {}, random_text(16), random_text(32), tokens};
    // The exchange runs on the listener thread: it stops with the session's
    // cancel. The closing of the caller's run, and the setup's own stop,
    // cancel the sign-in.
    context.token_options.stop = shared.transfers().get_token();
    const auto cancel = [&session] { cancel_oauth_sign_in(session); };
    const std::stop_callback on_closing(thread_transfer_stop(), cancel);
    const std::stop_callback on_setup_stop(setup.token_options.stop, cancel);
    if (context.state.empty() || context.verifier.empty())
        return tokens;  // no randomness: no sign-in that a stranger could answer
    std::thread listener_thread;
    {
        std::unique_lock lock(shared.mutex());
        shared.failure().clear();
        shared.ended() = false;
        if (shared.cancelled())
            return tokens;
        const int port = https ? setup.https_port : setup.http_port;
        auto listener = listen_for_redirect(port, https);
        if (!listener) {
            shared.failure() = bind_failure(port, listener);
            return tokens;  // the browser is not opened: nothing could receive its answer
        }
        const int bound = listener->port();
        context.redirect_address = (https ? oauth_https_base(bound) : oauth_http_base(bound)) + endpoints.redirect_path;
        listener_thread = std::thread(run_listener, std::ref(session), std::move(*listener), std::ref(context));
    }
    const auto end_listener = [&] {
        cancel_oauth_sign_in(session);
        listener_thread.join();
    };
    try {
        if (setup.open_browser)
            setup.open_browser(with_challenge(consent_for(context.redirect_address), context.state, context.verifier));
    } catch (...) {
        end_listener();
        throw;
    }
    {
        std::unique_lock lock(shared.mutex());
        shared.changed().wait(lock, [&] { return shared.ended() || shared.cancelled(); });
    }
    shared.stop().set();  // a cancel leaves the listener at once
    listener_thread.join();
    if (!tokens.done)
        tokens = oauth_tokens();
    return tokens;
}

void cancel_oauth_sign_in(oauth_session& session)
{
    oauth_session_access shared(session);
    shared.stop().set();
    shared.transfers().request_stop();
    const std::lock_guard lock(shared.mutex());
    shared.cancelled() = true;
    shared.failure().clear();
    shared.changed().notify_all();
}

}  // namespace te
