// web/onedrive_provider.h: the OneDrive provider ("od"): it signs a
// Microsoft account in for read-only access and keeps its access token
// fresh; it lists, renders and downloads nothing (those operations renew a
// due token and then fail) and gives no web page address.
#pragma once

#include "web/cloud_provider.h"

#include <memory>

namespace te {

std::unique_ptr<cloud_provider_i> make_onedrive_provider(const cloud_service_config& config);

}  // namespace te
