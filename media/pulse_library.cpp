// media/pulse_library.cpp: libpulse opened with dlopen on first use, its
// functions resolved into one table.
#include "media/pulse_library.h"

#include "foundation/error_log.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace te::pulse {
namespace {

constexpr char soname[] = "libpulse.so.0";
constexpr char error_prefix[] = "PulseAudio's library could not be loaded: ";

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
#define TSV_PULSE_RESOLVE(name)                                              \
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
    TSV_PULSE_FUNCTIONS(TSV_PULSE_RESOLVE)
#undef TSV_PULSE_RESOLVE
    return all;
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
    te::log_line(failure + " (a libpulse function was called without it)");
    std::abort();
}

}  // namespace detail
}  // namespace te::pulse
