// platform/secret_store.h: where the program keeps the credentials it stores
// (refresh tokens, granted scopes, mail passwords): the desktop keyring
// (Secret Service, through libsecret). When no keyring answers (a headless
// machine, CI), a secret is kept in memory for this run only, and the user
// signs in again next time. Secrets never go to the settings file or a log.
// The keyring sits behind `secret_backend_i`, so tests plug in their own.
// The store asks the keyring for all of the program's secrets at once, at
// the first use, and afterwards touches it only to store a changed secret
// or remove one it holds: without a session bus every call can cost a
// failed attempt to start one. All members are safe on any thread.
#pragma once

#include "platform/write_fs.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// One keyring. Keys are short texts naming what the secret is for
// ("Cloud-0/RefreshToken"). Every call fails with EHOSTUNREACH when the
// keyring does not answer or refuses the call.
class secret_backend_i {
public:
    virtual ~secret_backend_i() = default;

    // Stores `secret` under `key`, replacing what was there.
    [[nodiscard]] virtual io_result store(const std::string& key, const std::string& secret) = 0;

    // Fills `secrets` with every secret the keyring holds for the program,
    // by key (success also when it holds none). A failure may leave the
    // secrets that could be read in `secrets`.
    [[nodiscard]] virtual io_result lookup_all(std::map<std::string, std::string>& secrets) = 0;

    // Removes the secret of `key` (success also when there was none).
    [[nodiscard]] virtual io_result remove(const std::string& key) = 0;
};

// A keyring that never answers: every call fails, so a secret_store on it
// keeps secrets for this run only (tests, and runs without a keyring).
class null_secret_backend final : public secret_backend_i {
public:
    io_result store(const std::string&, const std::string&) override { return {EHOSTUNREACH}; }
    io_result lookup_all(std::map<std::string, std::string>&) override { return {EHOSTUNREACH}; }
    io_result remove(const std::string&) override { return {EHOSTUNREACH}; }
};

// The desktop keyring through libsecret's Secret Service calls (blocking,
// so never call it on the user-interface thread while a prompt may show).
std::unique_ptr<secret_backend_i> make_libsecret_backend();

class secret_store {
public:
    // Where a stored secret went.
    enum class kept { in_keyring, for_this_run };

    // A store on `backend` (not null), with nothing kept in memory yet.
    explicit secret_store(std::unique_ptr<secret_backend_i> backend);

    // Stores `secret` under `key`: in the keyring, or, when it does not
    // answer, in memory for this run. A secret the keyring already holds
    // unchanged costs no keyring call.
    kept store(const std::string& key, const std::string& secret);

    // The secret of `key` (from this run's memory first, then what the
    // keyring held at the first use or was given since); nullopt when
    // neither holds one.
    [[nodiscard]] std::optional<std::string> read(const std::string& key);

    // True when the keyring answered: what is stored now is kept for the
    // next runs. False when secrets live in memory for this run only.
    [[nodiscard]] bool keyring_answers();

    // Forgets the secret of `key` in memory and in the keyring; the keyring
    // is asked only when it holds the secret. False when the keyring did not
    // answer (the memory copy is gone all the same).
    [[nodiscard]] bool remove(const std::string& key);

private:
    // Reads every secret from the keyring at the first call; later calls do
    // nothing. Under m_mutex.
    void load_once();

    std::unique_ptr<secret_backend_i> m_backend;
    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_reachable = false;                       // the keyring answered the first lookup
    std::map<std::string, std::string> m_keyring;   // what the keyring holds, as far as this run knows
    std::map<std::string, std::string> m_this_run;  // secrets the keyring could not take
};

}  // namespace platform
