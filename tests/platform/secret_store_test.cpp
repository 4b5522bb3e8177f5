// Tests of the credential store: keyring first, this run's memory when the
// keyring does not answer, through an injected keyring and through libsecret
// with no session bus to reach.
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

using platform::secret_store;

// An in-memory keyring that can be switched off.
class fake_keyring final : public platform::secret_backend_i {
public:
    explicit fake_keyring(std::map<std::string, std::string>& shelf, const bool& reachable, int* calls = nullptr)
        : m_shelf(shelf), m_reachable(reachable), m_calls(calls) {}

    platform::io_result store(const std::string& key, const std::string& secret) override
    {
        count();
        if (!m_reachable)
            return {EHOSTUNREACH};
        m_shelf[key] = secret;
        return platform::io_result::success();
    }
    platform::io_result lookup_all(std::map<std::string, std::string>& secrets) override
    {
        count();
        if (!m_reachable)
            return {EHOSTUNREACH};
        secrets = m_shelf;
        return platform::io_result::success();
    }
    platform::io_result remove(const std::string& key) override
    {
        count();
        if (!m_reachable)
            return {EHOSTUNREACH};
        m_shelf.erase(key);
        return platform::io_result::success();
    }

private:
    void count()
    {
        if (m_calls)
            ++*m_calls;
    }

    std::map<std::string, std::string>& m_shelf;
    const bool& m_reachable;
    int* m_calls;
};

class SecretStore : public testing::Test {
protected:
    std::map<std::string, std::string> shelf;
    bool reachable = true;
    secret_store store{std::make_unique<fake_keyring>(shelf, reachable)};
};

TEST_F(SecretStore, StoresReadsAndRemovesThroughTheKeyring)
{
    EXPECT_TRUE(store.keyring_answers());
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
    EXPECT_FALSE(store.keyring_answers()) << "what is stored now is lost at the end of the run";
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
    EXPECT_EQ(store.read("k"), "new");  // no stale copy left in memory
    secret_store next_run(std::make_unique<fake_keyring>(shelf, reachable));
    EXPECT_EQ(next_run.read("k"), "new");
}

// The keyring is asked once for everything, then only for a secret that
// changed or that it holds and must forget: 19 settings read and written
// back unchanged cost one call, with or without a keyring.
TEST(SecretStoreCalls, OneLookupThenOnlyChangesReachTheKeyring)
{
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "keyring answers" : "no keyring");
        std::map<std::string, std::string> shelf{{"Cloud-0/RefreshToken", "tok"}};
        int calls = 0;
        secret_store store(std::make_unique<fake_keyring>(shelf, reachable, &calls));
        for (int i = 0; i < 19; ++i)
            (void)store.read("Value-" + std::to_string(i));
        EXPECT_EQ(store.read("Cloud-0/RefreshToken"), reachable ? std::optional<std::string>("tok") : std::nullopt);
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ(store.remove("Value-" + std::to_string(i)), reachable);
        EXPECT_EQ(calls, 1) << "one lookup; nothing to remove";
        if (!reachable)
            continue;
        EXPECT_EQ(store.store("Cloud-0/RefreshToken", "tok"), secret_store::kept::in_keyring);
        EXPECT_EQ(calls, 1) << "stored unchanged";
        EXPECT_EQ(store.store("Cloud-0/RefreshToken", "tok-2"), secret_store::kept::in_keyring);
        EXPECT_EQ(calls, 2) << "a changed secret is stored";
        EXPECT_TRUE(store.remove("Cloud-0/RefreshToken"));
        EXPECT_EQ(calls, 3) << "a held secret is removed";
        EXPECT_TRUE(shelf.empty());
    }
}

TEST(SecretStoreLibsecret, NoSessionBusKeepsTheSecretForThisRun)
{
    // Point libsecret at a bus that does not exist, so this never touches a
    // real keyring.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessavorin-test-bus", 1);
    secret_store store(platform::make_libsecret_backend());
    EXPECT_FALSE(store.keyring_answers());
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
