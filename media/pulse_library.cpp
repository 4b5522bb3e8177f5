// media/pulse_library.cpp: libpulse opened with dlopen on first use, its
// functions resolved into one table.
#include "media/pulse_library.h"

#include "foundation/error_log.h"

namespace te::pulse {
namespace {

platform::library_functions<detail::functions> library("libpulse.so.0", "PulseAudio's library could not be loaded: ",
                                                       "a libpulse function",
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
    return library.functions();
}

}  // namespace detail
}  // namespace te::pulse
