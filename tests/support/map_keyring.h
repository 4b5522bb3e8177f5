// tests/support/map_keyring.h: a keyring that always answers, keeping its
// secrets in a map the test owns and can look into.
#pragma once

#include "platform/secret_store.h"

#include <map>
#include <string>

namespace test_support {

// A keyring that takes every secret into `secrets`, reads them all back
// and forgets one on request; every call succeeds.
class map_keyring final : public platform::secret_backend_i {
public:
    explicit map_keyring(std::map<std::string, std::string>& secrets) : m_secrets(secrets) {}
    platform::io_result store(const std::string& key, const std::string& secret) override
    {
        m_secrets[key] = secret;
        return platform::io_result::success();
    }
    platform::io_result lookup_all(std::map<std::string, std::string>& secrets) override
    {
        secrets = m_secrets;
        return platform::io_result::success();
    }
    platform::io_result remove(const std::string& key) override
    {
        m_secrets.erase(key);
        return platform::io_result::success();
    }

private:
    std::map<std::string, std::string>& m_secrets;
};

}  // namespace test_support
