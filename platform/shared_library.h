// platform/shared_library.h: a system library opened with dlopen when it is
// first needed instead of being linked, so that a start maps neither it nor
// its dependencies. A lazy_library opens its library once, from whichever
// thread asks first, lets the caller resolve its functions into a table, and
// keeps the handle for the life of the process.
//
// Every library the program opens this way is a facade made of the same
// pieces: libpulse (media/pulse_library.h), libcurl (web/curl_library.h),
// libsane (platform/sane_library.h), Exempi (metadata/exempi_library.h) and
// each of FFmpeg's five (media/ffmpeg_library.h). A facade names the functions the program calls
// in one X-macro list (entries X(name)); in its header,
// TSV_LIBRARY_TABLE(type, LIST) declares the table of their pointers and
// TSV_LIBRARY_CALL(table, name), applied to every entry, a function named
// and typed as the library's own that calls through the table; in its
// source, a library_functions<type> opens the library and fills the table.
#pragma once

#include "platform/result.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

// Opens the library `soname` (its symbols bound now, kept to itself) and
// keeps it open for the life of the process; ENOENT, with the system's
// reason, when it cannot be loaded.
[[nodiscard]] result<void*> open_library(const char* soname);

// The address of `name` in the opened library `handle`; ENOENT, with the
// system's reason, when it has no such symbol.
[[nodiscard]] result<void*> find_symbol(void* handle, const char* name);

// find_symbol into a typed slot: `slot` is set only when `name` is found.
template <typename Pointer>
[[nodiscard]] result<void> resolve_symbol(void* handle, const char* name, Pointer& slot)
{
    const result<void*> symbol = find_symbol(handle, name);
    if (!symbol)
        return result<void>::failure(symbol);
    slot = reinterpret_cast<Pointer>(*symbol);
    return result<void>::success();
}

class lazy_library {
public:
    // Fills the caller's function table from the opened library (and may
    // initialise it); a failure, with the reason, when it cannot.
    using resolver = result<void> (*)(void* handle);
    // Told why the load failed: once when it fails, again before a call
    // without it aborts (see require).
    using failure_sink = void (*)(const std::string& error);

    // `soname` and `error_prefix` must outlive the object (string literals).
    constexpr lazy_library(const char* soname, const char* error_prefix, resolver resolve,
                 failure_sink on_failure = nullptr) noexcept
        : m_soname(soname), m_error_prefix(error_prefix), m_resolve(resolve), m_on_failure(on_failure)
    {
    }
    lazy_library(const lazy_library&) = delete;
    lazy_library& operator=(const lazy_library&) = delete;

    // Opens and resolves the library on the first call; true when that
    // succeeded. Later calls answer at once; any thread may call.
    [[nodiscard]] bool load();
    bool is_loaded() const { return m_loaded.load(std::memory_order_acquire); }

    // Why the load failed: the error prefix and the system's reason. Empty
    // when the library loads.
    std::string load_error();
    // Why a load that was tried failed, as load_error(); empty while no
    // load was tried or it succeeded. Never loads.
    std::string failure() const;

    // For a call through the library's table: returns once the library is
    // loaded; otherwise tells the failure sink (standard error without one)
    // the load error and "(`what` was called without it)", and aborts.
    void require(const char* what)
    {
        if (!is_loaded() && !load())
            abort_unloaded(what);
    }

private:
    [[noreturn]] void abort_unloaded(const char* what);

    const char* m_soname;
    const char* m_error_prefix;
    resolver m_resolve;
    failure_sink m_on_failure;
    std::once_flag m_once;
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_failed{false};  // set once m_failure is written
    std::string m_failure;  // written inside the call_once only
};

// The table of one library's functions, filled when it is first needed:
// `Functions` is made by TSV_LIBRARY_TABLE. `Start`, when given, runs once
// every function is resolved (a library's own global initialisation); its
// failure fails the load as a missing function does. One object per table
// type: the table is kept once per type (a resolver takes no context).
template <class Functions, result<void> (*Start)(const Functions&) = nullptr>
class library_functions : public lazy_library {
public:
    // `what` names a call without the library in the abort's message ("a
    // libpulse function"); the strings must outlive the object (literals).
    constexpr library_functions(const char* soname, const char* error_prefix, const char* what,
                                failure_sink on_failure = nullptr) noexcept
        : lazy_library(soname, error_prefix, &resolve, on_failure), m_what(what)
    {
    }

    // The table, the library loaded on first use; tells the failure sink
    // why and aborts when it cannot be loaded (see lazy_library::require).
    const Functions& functions()
    {
        require(m_what);
        return s_table;
    }

private:
    static result<void> resolve(void* handle)
    {
        result<void> all = s_table.resolve(handle);
        if constexpr (Start != nullptr) {
            if (all)
                all = Start(s_table);
        }
        return all;
    }

    static inline Functions s_table;  // written once, inside the load
    const char* m_what;
};

}  // namespace platform

// A member of a library's table: the library function `name`, typed as its
// own (a call of one not listed fails to link: the program links no such
// library).
#define TSV_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

// One step of a table's resolve(): `name` looked up while all went well.
#define TSV_LIBRARY_RESOLVE(name) \
    if (all)                      \
        all = ::platform::resolve_symbol(handle, #name, this->name);

// The struct `type`: a pointer per function of the X-macro list `LIST`
// (null until resolved) and resolve(handle), which fills each from the
// opened library `handle` and fails, with dlsym's reason, at the first one
// it lacks.
#define TSV_LIBRARY_TABLE(type, LIST)                          \
    struct type {                                              \
        LIST(TSV_LIBRARY_POINTER)                              \
        ::platform::result<void> resolve(void* handle)         \
        {                                                      \
            ::platform::result<void> all;                      \
            LIST(TSV_LIBRARY_RESOLVE)                          \
            return all;                                        \
        }                                                      \
    };

// The function `name`, named and typed as the library's own, calling it
// through the table that `table()` gives (which loads the library).
#define TSV_LIBRARY_CALL(table, name)                          \
    template <typename... Args>                                \
    inline decltype(auto) name(Args&&... args)                 \
    {                                                          \
        return table().name(std::forward<Args>(args)...);      \
    }
