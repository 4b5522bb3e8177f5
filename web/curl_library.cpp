// web/curl_library.cpp: libcurl opened with dlopen on first use, its
// functions resolved into one table.
#include "web/curl_library.h"

#include "foundation/error_log.h"
#include "platform/shared_library.h"

#include <cerrno>
#include <string>

namespace te::curl {
namespace {

// Written once, inside the library's load, before it counts as loaded.
detail::functions table;

// Resolves the functions into the table and initialises libcurl.
platform::result<void> resolve_functions(void* handle)
{
    platform::result<void> all;
#define TSV_CURL_RESOLVE(name) \
    if (all)                   \
        all = platform::resolve_symbol(handle, #name, table.name);
    TSV_CURL_FUNCTIONS(TSV_CURL_RESOLVE)
#undef TSV_CURL_RESOLVE
    if (!all)
        return all;
    const CURLcode started = table.curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK)
        return platform::result<void>::failure(EIO, "it did not initialise (code " + std::to_string(started) + ")");
    return platform::result<void>::success();
}

platform::lazy_library library("libcurl.so.4", "libcurl could not be loaded: ", resolve_functions,
                               [](const std::string& error) { te::log_line(error); });

}  // namespace

bool load()
{
    return library.load();
}

std::string load_error()
{
    return library.load_error();
}

namespace detail {

const functions& with()
{
    library.require("a libcurl function");
    return table;
}

}  // namespace detail
}  // namespace te::curl
