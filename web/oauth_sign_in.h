// web/oauth_sign_in.h: the sign-in of an online photo account (OAuth 2.0
// authorization code grant with a loopback redirect and PKCE).
//
// start_oauth_listener binds the redirect listener (web/oauth_listener.h),
// starts it on a thread of its own, opens the consent address in the
// browser through the caller's function, and waits until the listener has
// received the redirect and exchanged its code at the token endpoint, until
// the sign-in is cancelled, or until its time runs out. When the listener's
// port cannot be bound the browser is not opened and the session says why.
// Each attempt makes a fresh random state (128 bits) and a PKCE verifier;
// the consent address carries the state and the S256 challenge. Requests
// for other paths get 404 and redirects without the attempt's state get 400
// while the listener goes on waiting, so a stray, idle or forged connection
// (another local user's too) neither ends nor stalls the sign-in; only the
// redirect bringing the state back is exchanged, once, and ends the
// listener. The exchange sends the verifier. Every text in the exchange's
// form is percent-encoded once; the code is decoded once from the redirect.
// Tokens never reach a log.
//
// States of one oauth_session: new -> listening (listener bound, browser
// opened) -> answered (the redirect was exchanged: with a 200 from the
// token endpoint the tokens are done; either way the listener and the wait
// end) -> ended. A cancel sets the session's stop event, which ends the
// listener at once whatever its connections do, stops a code exchange in
// flight within about a second, and ends the wait; the listener thread is
// joined before start_oauth_listener returns. The program's closing (the
// `closing` event, the token options' stop, or the calling thread's
// transfer stop, web/transfer_stop.h) does the same. A cancel before the
// start ends the sign-in at once. One session per attempt.
#pragma once

#include "platform/event.h"
#include "web/oauth_listener.h"
#include "web/web_connection.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

namespace te {

// A provider's sign-in record.
struct oauth_endpoints {
    std::string auth_url;       // the consent page
    std::string scope;
    std::string client_id;
    std::string client_secret;  // a credential: never logged
    std::string token_host;     // host (and port) of the token endpoint
    std::string token_path;
    std::string redirect_path;  // appended to the listener's base address
    bool send_client_secret = true;
    bool use_https_listener = false;
};

// The outcome of a sign-in.
struct oauth_tokens {
    bool done = false;         // the token endpoint answered the exchange with 200
    std::string access_token;
    std::int32_t expires_in = 0;  // seconds, as the service sent them; 0 when absent
    std::string refresh_token;
    std::string scope;
};

// How a sign-in reaches the world outside.
struct oauth_setup {
    std::function<void(const std::string& address)> open_browser;  // opens the consent page; may be empty
    int http_port = oauth_http_port;    // 0: a free port (tests)
    int https_port = oauth_https_port;  // 0: a free port (tests)
    fetch_options token_options;        // trust, limits and stop of the code exchange
    reply_page_links page_links;
    const platform::event* closing = nullptr;  // set: the program closes, the sign-in ends at once
    int connection_ms = 10'000;         // each browser connection's deadline
    int sign_in_ms = 15 * 60'000;       // the whole wait for the redirect
};

// One sign-in attempt, shared by the thread that runs it and the one that
// may cancel it.
class oauth_session {
public:
    explicit oauth_session(oauth_setup setup) : m_setup(std::move(setup)) {}
    oauth_session(const oauth_session&) = delete;
    oauth_session& operator=(const oauth_session&) = delete;

    const oauth_setup& setup() const { return m_setup; }
    // Why the last sign-in did not complete, for the user; empty when it
    // did or was cancelled. Read after start_oauth_listener returned.
    std::string failure() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    friend class oauth_session_access;
    oauth_setup m_setup;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    platform::event m_stop{platform::reset_mode::manual};  // set by the cancel: the listener ends
    std::stop_source m_transfers;  // requested by the cancel: the code exchange ends
    bool m_cancelled = false;
    bool m_ended = false;  // the listener thread has finished
    std::string m_failure;
};

// The consent address for the redirect address it is given (the listener's
// base address and the provider's redirect path); the sign-in appends its
// state and PKCE challenge to it.
using consent_builder = std::function<std::string(const std::string& redirect_address)>;

// Runs one sign-in with `endpoints` (blocking the calling worker) and
// returns its tokens: `done` false after a cancel, when the listener's port
// is taken (the browser is then not opened), when the token endpoint did
// not answer 200 or when no redirect came within the sign-in's time; the
// session's failure() then says why (not after a cancel). Throws only what
// `open_browser` throws (the listener is ended first) and std::bad_alloc.
oauth_tokens start_oauth_listener(oauth_session& session, const oauth_endpoints& endpoints,
                                  const consent_builder& consent_for);

// Ends the sign-in of `session` at once: its listener stops whatever its
// connections do, and the wait ends. Any thread; a cancel before the start
// counts too.
void cancel_oauth_sign_in(oauth_session& session);

// The PKCE S256 challenge of `verifier`: base64url of its SHA-256, without
// padding.
std::string pkce_challenge(const std::string& verifier);

}  // namespace te
