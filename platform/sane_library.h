// platform/sane_library.h: libsane, loaded when the program first looks for
// a scanner rather than at every start. The program calls libsane only
// through the functions of namespace platform::sane, named and typed as
// libsane's own (`sane::sane_open` for `sane_open`); the program links no
// libsane.
//
// load() opens "libsane.so.1" once per process and resolves every function
// the program uses. It is never unloaded. When it or one of its functions is
// missing, load() is false for good and load_error() tells why;
// platform/scanner.cpp checks load() before it starts SANE, and then finds no
// scanner and gives that reason for a scan.
//
// Calling a sane:: function loads the library when needed; should that
// fail, the call writes load_error() to the standard error and aborts. Any
// thread.
#pragma once

#include "platform/shared_library.h"

#include <sane/sane.h>

#include <string>
#include <utility>

namespace platform::sane {

// Every libsane function the program calls. A call of one not listed fails
// to link: the program links no libsane.
#define TSV_SANE_FUNCTIONS(X)               \
    X(sane_cancel)                          \
    X(sane_close)                           \
    X(sane_control_option)                  \
    X(sane_exit)                            \
    X(sane_get_devices)                     \
    X(sane_get_option_descriptor)           \
    X(sane_get_parameters)                  \
    X(sane_init)                            \
    X(sane_open)                            \
    X(sane_read)                            \
    X(sane_start)                           \
    X(sane_strstatus)

// Loads libsane (see above); true when it and each listed function is there.
[[nodiscard]] bool load();

// Why the load failed, as shown to the user: "SANE's library could not be
// loaded: " and the system's reason. Empty while no load has failed.
std::string load_error();

namespace detail {

TSV_LIBRARY_TABLE(functions, TSV_SANE_FUNCTIONS)

// The functions, resolved (loading libsane on first use); writes
// load_error() to the standard error and aborts when it cannot be loaded.
const functions& with();

}  // namespace detail

#define TSV_SANE_CALL(name) TSV_LIBRARY_CALL(detail::with, name)
TSV_SANE_FUNCTIONS(TSV_SANE_CALL)
#undef TSV_SANE_CALL

}  // namespace platform::sane
