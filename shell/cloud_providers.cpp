// shell/cloud_providers.cpp: providers without a client yet.
#include "shell/cloud_providers.h"

namespace te {

namespace {

class unconnected_provider final : public cloud_provider_i {
public:
    unconnected_provider(std::string code, std::string name) : m_code(std::move(code)), m_name(std::move(name)) {}
    const std::string& code() const override { return m_code; }
    const std::string& display_name() const override { return m_name; }
    bool refresh_listing(std::string& why) override
    {
        why = unreachable();
        return false;
    }
    std::string web_url(const settings::cloud_account&, const std::string&, std::string& why) override
    {
        why = unreachable();
        return {};
    }
    bool download(const settings::cloud_account&, const std::string&, const std::string&, std::string& why) override
    {
        why = unreachable();
        return false;
    }

private:
    std::string unreachable() const
    {
        return m_name.empty() ? "No cloud service is connected." : m_name + " cannot be reached from this version.";
    }

    std::string m_code;
    std::string m_name;
};

}  // namespace

cloud_provider_registry::cloud_provider_registry() : m_null(std::make_unique<unconnected_provider>("", ""))
{
    for (const auto& [code, name] : {std::pair{"gp", "Google Photos"}, std::pair{"od", "Microsoft OneDrive"},
                                     std::pair{"fb", "Facebook"}})
        m_providers.emplace(code, std::make_unique<unconnected_provider>(code, name));
}

cloud_provider_registry::~cloud_provider_registry() = default;

cloud_provider_i& cloud_provider_registry::find(const std::string& code) const
{
    const auto found = m_providers.find(code);
    return found == m_providers.end() ? *m_null : *found->second;
}

const cloud_provider_registry& cloud_providers()
{
    static const cloud_provider_registry registry;
    return registry;
}

}  // namespace te
