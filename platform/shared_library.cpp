// platform/shared_library.cpp: dlopen on first use (see shared_library.h).
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// The system's reason for the last failed dlopen or dlsym.
std::string last_dl_error(const char* otherwise)
{
    // dlerror returns null when no error is pending, and a std::string must not be built from
    // null, so the fallback text steps in.
    const char* text = ::dlerror();
    return text ? text : otherwise;
}

}  // namespace

result<void*> open_library(const char* soname)
{
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return result<void*>::failure(ENOENT, last_dl_error("unknown reason"));
    return handle;
}

result<void*> find_symbol(void* handle, const char* name)
{
    ::dlerror();
    // The dlerror call above clears any older error, so the reason reported below belongs to this
    // lookup. A symbol whose address is null counts as missing.
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        return result<void*>::failure(ENOENT, last_dl_error(name));
    return symbol;
}

bool lazy_library::load()
{
    // Threads that arrive during the load wait here until it ends. The lambda returns normally
    // after a failure too, so a failed load is not tried again.
    std::call_once(m_once, [this] {
        std::string why;
        const result<void*> handle = open_library(m_soname);
        if (!handle) {
            why = handle.text();
        } else if (const result<void> resolved = m_resolve(*handle); !resolved) {
            why = resolved.text();
        } else {
            // Pairs with the acquire in is_loaded(): a thread that sees true also sees the table
            // that m_resolve filled.
            m_loaded.store(true, std::memory_order_release);
            return;
        }
        m_failure = m_error_prefix + why;
        // Set after m_failure is written, so failure() can read the text without a lock.
        m_failed.store(true, std::memory_order_release);
        if (m_on_failure)
            m_on_failure(m_failure);
    });
    return is_loaded();
}

std::string lazy_library::load_error()
{
    return load() ? std::string() : m_failure;
}

std::string lazy_library::failure() const
{
    return m_failed.load(std::memory_order_acquire) ? m_failure : std::string();
}

void lazy_library::abort_unloaded(const char* what)
{
    const std::string text = load_error() + " (" + what + " was called without it)";
    if (m_on_failure)
        m_on_failure(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

}  // namespace platform
