// web/json_url.cpp: JSON documents fetched by address.
#include "web/json_url.h"

namespace te::util::json {

platform::result<value> parse_url(const std::string& address, const fetch_options& options)
{
    platform::result<std::string> body = https_fetch(address, options);
    if (!body)
        return platform::result<value>::failure(body.error().error, body.text());
    return parse(*body);
}

}  // namespace te::util::json
