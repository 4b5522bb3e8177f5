// web/https_fetch.cpp: the body of an http_get.
#include "web/https_fetch.h"

namespace te {

platform::result<std::string> https_fetch(const std::string& address, const fetch_options& options)
{
    platform::result<http_answer> got = http_get(address, {}, options);
    if (!got)
        return platform::result<std::string>::failure(got.error().error, got.text());
    return std::move(got->body);
}

}  // namespace te
