// web/json_url.cpp: JSON documents fetched by address.
#include "web/json_url.h"

#include <optional>

namespace te::util::json {

value parse_url(const std::string& address, const fetch_options& options)
{
    const std::optional<std::string> body = https_fetch(address, options);
    return body ? parse(*body) : value();
}

}  // namespace te::util::json
