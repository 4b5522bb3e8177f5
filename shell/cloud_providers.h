// shell/cloud_providers.h: the run's online photo providers and accounts.
// The settings of the run hold both: the registry, made on the first use of
// the service configuration file (settings::cloud_providers;
// web/cloud_provider.h has the services behind it), and the account table,
// which follows the settings' eight account slots, keeping each account's
// state (access token, address cache) for the run. Any thread.
#pragma once

#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "web/cloud_provider.h"

#include <string>

namespace te {

// The services' hosts, paths, scope and identifiers from the INI file
// `path`: every key missing from the file keeps its default (the client
// identifiers have none); "ca_file" names other trusted roots.
cloud_service_config read_cloud_service_config(const std::string& path);

// The account table `values` keeps for the run, with its slots as they
// are now.
cloud_account_table& cloud_accounts(const settings& values);

// Why `provider` could not do what was asked, for the user: the missing
// identifier (and the file `config_path` that lacks it) when it is
// disabled, else `failure` with its name.
std::string cloud_failure_text(const cloud_provider_i& provider, const std::string& failure,
                               const std::string& config_path = service_identifiers_path());

}  // namespace te
