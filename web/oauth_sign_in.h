// web/oauth_sign_in.h: the sign-in of an online photo account (OAuth 2.0
// authorization code grant with a loopback redirect and PKCE).
//
// start_oauth_listener binds the redirect listener (web/oauth_listener.h),
// starts it on a thread of its own, opens the consent address in the
// browser through the caller's function, and waits until the listener has
// received the redirect and exchanged its code at the token endpoint, or
// until the sign-in is cancelled. Each attempt makes a fresh random state
// (128 bits) and a PKCE verifier; the consent address carries the state and
// the S256 challenge, the redirect must bring the state back (otherwise it
// gets 400 and no exchange is made), and the exchange sends the verifier.
// Every text in the exchange's form is percent-encoded once; the code is
// decoded once from the redirect. Tokens never reach a log.
//
// States of one oauth_session: new -> listening (listener bound, browser
// opened) -> answered (one request handled: with a 200 from the token
// endpoint the tokens are done and the wait ends; anything else leaves the
// wait to a cancel) -> ended (cancel wakes the listener and ends the wait;
// the listener thread is joined before start_oauth_listener returns). A
// cancel before the start ends the sign-in at once. One session per attempt.
#pragma once

#include "web/oauth_listener.h"
#include "web/web_connection.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
    fetch_options token_options;        // trust and limits of the code exchange
    reply_page_links page_links;
};

// One sign-in attempt, shared by the thread that runs it and the one that
// may cancel it.
class oauth_session {
public:
    explicit oauth_session(oauth_setup setup) : m_setup(std::move(setup)) {}
    oauth_session(const oauth_session&) = delete;
    oauth_session& operator=(const oauth_session&) = delete;

    const oauth_setup& setup() const { return m_setup; }

private:
    friend class oauth_session_access;
    oauth_setup m_setup;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    bool m_done = false;
    int m_listening_port = 0;  // the bound listener's port while it may wait; 0: none
};

// The consent address for the redirect address it is given (the listener's
// base address and the provider's redirect path); the sign-in appends its
// state and PKCE challenge to it.
using consent_builder = std::function<std::string(const std::string& redirect_address)>;

// Runs one sign-in with `endpoints` (blocking the calling worker) and
// returns its tokens: `done` false after a cancel, when the listener's port
// is taken (the sign-in then waits for the cancel), or when the token
// endpoint did not answer 200. Throws only what `open_browser` throws (the
// listener is ended first) and std::bad_alloc.
oauth_tokens start_oauth_listener(oauth_session& session, const oauth_endpoints& endpoints,
                                  const consent_builder& consent_for);

// Ends the sign-in of `session`: wakes its listener when one waits, then
// ends the wait. Any thread; a cancel before the start counts too.
void cancel_oauth_sign_in(oauth_session& session);

// The PKCE S256 challenge of `verifier`: base64url of its SHA-256, without
// padding.
std::string pkce_challenge(const std::string& verifier);

}  // namespace te
