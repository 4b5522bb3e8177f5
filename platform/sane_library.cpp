// platform/sane_library.cpp: libsane opened with dlopen on first use, its
// functions resolved into one table.
#include "platform/sane_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::sane {
namespace {

constexpr char soname[] = "libsane.so.1";
constexpr char error_prefix[] = "SANE's library could not be loaded: ";

// Written once, inside the call_once, before `loaded` is set.
detail::functions table;
std::once_flag once;
std::atomic<bool> loaded{false};
std::string failure;  // written inside the call_once only

// Opens the library and resolves its functions into the table; false, with
// `failure` set, when either fails. The handle is kept for good.
bool open_and_resolve()
{
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        failure = std::string(error_prefix) + (why ? why : "unknown reason");
        return false;
    }
    bool all = true;
#define TSV_SANE_RESOLVE(name)                                              \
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
    TSV_SANE_FUNCTIONS(TSV_SANE_RESOLVE)
#undef TSV_SANE_RESOLVE
    return all;
}

}  // namespace

bool load()
{
    std::call_once(once, [] {
        if (open_and_resolve())
            loaded.store(true, std::memory_order_release);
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
    std::fprintf(stderr, "%s (a libsane function was called without it)\n", failure.c_str());
    std::abort();
}

}  // namespace detail
}  // namespace platform::sane
