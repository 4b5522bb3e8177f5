// Tests of the credential store: keyring first, this run's memory when the
// keyring does not answer, through an injected keyring and through libsecret
// with no session bus to reach.
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

using platform::keyring_result;
using platform::secret_store;

// An in-memory keyring that can be switched off.
class fake_keyring final : public platform::secret_backend_i {
public:
    explicit fake_keyring(std::map<std::string, std::string>& shelf, const bool& reachable)
        : m_shelf(shelf), m_reachable(reachable) {}

    keyring_result store(const std::string& key, const std::string& secret) override
    {
        if (!m_reachable)
            return keyring_result::unreachable;
        m_shelf[key] = secret;
        return keyring_result::ok;
    }
    keyring_result lookup(const std::string& key, std::string& secret) override
    {
        if (!m_reachable)
            return keyring_result::unreachable;
        const auto found = m_shelf.find(key);
        if (found == m_shelf.end())
            return keyring_result::missing;
        secret = found->second;
        return keyring_result::ok;
    }
    keyring_result remove(const std::string& key) override
    {
        if (!m_reachable)
            return keyring_result::unreachable;
        m_shelf.erase(key);
        return keyring_result::ok;
    }

private:
    std::map<std::string, std::string>& m_shelf;
    const bool& m_reachable;
};

class SecretStore : public testing::Test {
protected:
    std::map<std::string, std::string> shelf;
    bool reachable = true;
    secret_store store{std::make_unique<fake_keyring>(shelf, reachable)};
};

TEST_F(SecretStore, StoresReadsAndRemovesThroughTheKeyring)
{
    EXPECT_EQ(store.store("Cloud-0/RefreshToken", "tok-1"), secret_store::kept::in_keyring);
    EXPECT_EQ(shelf.at("Cloud-0/RefreshToken"), "tok-1");
    EXPECT_EQ(store.read("Cloud-0/RefreshToken"), "tok-1");

    EXPECT_EQ(store.store("Cloud-0/RefreshToken", "tok-2"), secret_store::kept::in_keyring);
    EXPECT_EQ(store.read("Cloud-0/RefreshToken"), "tok-2");

    EXPECT_TRUE(store.remove("Cloud-0/RefreshToken"));
    EXPECT_EQ(store.read("Cloud-0/RefreshToken"), std::nullopt);
    EXPECT_TRUE(shelf.empty());
    EXPECT_EQ(store.read("never-stored"), std::nullopt);
}

TEST_F(SecretStore, WithoutKeyringASecretLastsThisRunOnly)
{
    reachable = false;
    EXPECT_EQ(store.store("Email/GooglePassword", "pw"), secret_store::kept::for_this_run);
    EXPECT_EQ(store.read("Email/GooglePassword"), "pw");
    EXPECT_TRUE(shelf.empty());

    // A store built afresh (the next run) no longer has it.
    secret_store next_run(std::make_unique<fake_keyring>(shelf, reachable));
    EXPECT_EQ(next_run.read("Email/GooglePassword"), std::nullopt);

    EXPECT_FALSE(store.remove("Email/GooglePassword"));
    EXPECT_EQ(store.read("Email/GooglePassword"), std::nullopt);
}

TEST_F(SecretStore, KeyringThatReturnsTakesOverFromMemory)
{
    reachable = false;
    store.store("k", "old");
    reachable = true;
    EXPECT_EQ(store.store("k", "new"), secret_store::kept::in_keyring);
    EXPECT_EQ(store.read("k"), "new");
    shelf.clear();
    EXPECT_EQ(store.read("k"), std::nullopt);  // no stale copy left in memory
}

TEST(SecretStoreLibsecret, NoSessionBusKeepsTheSecretForThisRun)
{
    // Point libsecret at a bus that does not exist, so this never touches a
    // real keyring.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessavorin-test-bus", 1);
    secret_store store(platform::make_libsecret_backend());
    EXPECT_EQ(store.store("Test/Token", "secret"), secret_store::kept::for_this_run);
    EXPECT_EQ(store.read("Test/Token"), "secret");
    EXPECT_FALSE(store.remove("Test/Token"));
    EXPECT_EQ(store.read("Test/Token"), std::nullopt);
    if (old)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
