// media/pulse_library.cpp: libpulse opened with dlopen on first use, its
// functions resolved into one table.
#include "media/pulse_library.h"

#include "foundation/error_log.h"
#include "platform/shared_library.h"


namespace te::pulse {
namespace {

// Written once, inside the library's load, before it counts as loaded.
detail::functions table;

platform::result<void> resolve_functions(void* handle)
{
    platform::result<void> all;
#define TSV_PULSE_RESOLVE(name) \
    if (all)                    \
        all = platform::resolve_symbol(handle, #name, table.name);
    TSV_PULSE_FUNCTIONS(TSV_PULSE_RESOLVE)
#undef TSV_PULSE_RESOLVE
    return all;
}

platform::lazy_library library("libpulse.so.0", "PulseAudio's library could not be loaded: ", resolve_functions,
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
    library.require("a libpulse function");
    return table;
}

}  // namespace detail
}  // namespace te::pulse
