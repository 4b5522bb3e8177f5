// tools/tsv-probe/cloud_list_command.cpp: `tsv-probe cloud-list --config FILE
// [--ca FILE] [--provider NAME] [--since YYYY-MM-DD --until YYYY-MM-DD]`
// lists one account of the online photo service the configuration file
// names (hosts, identifiers) and prints one JSON line per listed item with
// its properties, then a line with the outcome. The account's refresh token
// is read from the standard input (one line), so that it never shows in a
// process list or a shell history.
#include "probe.h"

#include "shell/cloud_providers.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace cloud_list_probe {

int run_cloud_list(std::span<char*> args)
{
    std::string config_path;
    std::string ca_file;
    std::string provider = "gp";
    te::cloud_date_range range;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string option = args[i];
        const char* value = args[i + 1];
        if (option == "--config")
            config_path = value;
        else if (option == "--ca")
            ca_file = value;
        else if (option == "--provider")
            provider = value;
        else if (option == "--since")
            std::sscanf(value, "%d-%d-%d", &range.from_year, &range.from_month, &range.from_day);
        else if (option == "--until")
            std::sscanf(value, "%d-%d-%d", &range.to_year, &range.to_month, &range.to_day);
    }
    if (config_path.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: tsv-probe cloud-list --config FILE [--ca FILE] [--provider NAME] "
                             "[--since DAY --until DAY] < refresh-token\n");
        return 2;
    }
    config_path = probe::absolute_path(config_path.c_str());
    te::cloud_service_config config = te::read_cloud_service_config(config_path);
    if (!ca_file.empty())
        config.options.ca_file = ca_file;
    const te::cloud_provider_registry registry(config);
    te::cloud_provider_i& service = registry.find(provider);
    te::cloud_account_state account;
    account.provider = provider;
    std::getline(std::cin, account.refresh_token);
    account.key = te::cloud_account_key(provider, account.refresh_token);
    std::size_t items = 0;
    const bool complete = service.list_items(account, [&](const std::vector<te::cloud_item_info>& page) {
        for (const te::cloud_item_info& item : page) {
            std::printf("{\"id\":%s,\"properties\":%s}\n", probe::json_quote(item.id).c_str(),
                        probe::properties_json(item.properties).c_str());
            ++items;
        }
    }, range).ok();
    std::string why;
    if (!complete)
        why = te::cloud_failure_text(service, "The listing did not complete.", config_path);
    std::printf("{\"provider\":%s,\"items\":%zu,\"complete\":%s%s}\n", probe::json_quote(service.display_name()).c_str(),
                items, complete ? "true" : "false", why.empty() ? "" : (",\"why\":" + probe::json_quote(why)).c_str());
    return complete ? 0 : 1;
}

const probe::registration cloud_list("cloud-list",
                                     "--config FILE [--ca FILE] [--provider NAME] [--since DAY --until DAY] < TOKEN   "
                                     "items of one online account",
                                     run_cloud_list);

}  // namespace cloud_list_probe
