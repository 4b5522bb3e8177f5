// web/curl_library.cpp: libcurl opened with dlopen on first use, its
// functions resolved into one table.
#include "web/curl_library.h"

#include "foundation/error_log.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace te::curl {
namespace {

constexpr char soname[] = "libcurl.so.4";
constexpr char error_prefix[] = "libcurl could not be loaded: ";

// Written once, inside the call_once, before `loaded` is set.
detail::functions table;
std::once_flag once;
std::atomic<bool> loaded{false};
std::string failure;  // written inside the call_once only

// Opens the library, resolves its functions into the table and initialises
// it; false, with `failure` set, when any of them fails. The handle is kept
// for good.
bool open_and_resolve()
{
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        failure = std::string(error_prefix) + (why ? why : "unknown reason");
        return false;
    }
    bool all = true;
#define TSV_CURL_RESOLVE(name)                                               \
    if (all) {                                                               \
        ::dlerror();                                                         \
        void* symbol = ::dlsym(handle, #name);                               \
        if (symbol) {                                                        \
            table.name = reinterpret_cast<decltype(&::name)>(symbol);        \
        } else {                                                             \
            const char* why = ::dlerror();                                   \
            failure = std::string(error_prefix) + (why ? why : #name);       \
            all = false;                                                     \
        }                                                                    \
    }
    TSV_CURL_FUNCTIONS(TSV_CURL_RESOLVE)
#undef TSV_CURL_RESOLVE
    if (!all)
        return false;
    const CURLcode started = table.curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
        failure = std::string(error_prefix) + "it did not initialise (code " + std::to_string(started) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool load()
{
    std::call_once(once, [] {
        if (open_and_resolve())
            loaded.store(true, std::memory_order_release);
        else
            te::log_line(failure);
    });
    return loaded.load(std::memory_order_acquire);
}

std::string load_error()
{
    return load() ? std::string() : failure;
}

namespace detail {

const functions& with()
{
    if (loaded.load(std::memory_order_acquire) || load())
        return table;
    te::log_line(failure + " (a libcurl function was called without it)");
    std::abort();
}

}  // namespace detail
}  // namespace te::curl
