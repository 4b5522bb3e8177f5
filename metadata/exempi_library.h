// metadata/exempi_library.h: Exempi, the XMP toolkit, loaded when an XMP
// packet is first written or read through it rather than at every start
// (it maps a C++ XMP engine of its own). The program calls Exempi only
// through the functions of namespace prop::exempi, named and typed as
// Exempi's own (`exempi::xmp_new_empty` for `xmp_new_empty`); the program
// links no Exempi.
//
// load() opens "libexempi.so.8" once per process and resolves every
// function the program uses. It is never unloaded. When it or one of its
// functions is missing, load() is false for good and load_error() tells
// why (also written to the log once); prop::xmp_io::initialise checks
// load() before it starts the toolkit, so the XMP writes and the toolkit's
// reads then fail with "the XMP toolkit could not be started".
//
// Calling an exempi:: function loads the library when needed; should that
// fail, the call logs load_error() and aborts. Any thread.
#pragma once

#include "platform/shared_library.h"

#include <exempi/xmp.h>

#include <string>
#include <utility>

namespace prop::exempi {

// Every Exempi function the program calls. A call of one not listed fails
// to link: the program links no Exempi.
#define TSV_EXEMPI_FUNCTIONS(X)             \
    X(xmp_append_array_item)                \
    X(xmp_copy)                             \
    X(xmp_delete_property)                  \
    X(xmp_files_can_put_xmp)                \
    X(xmp_files_close)                      \
    X(xmp_files_free)                       \
    X(xmp_files_get_xmp)                    \
    X(xmp_files_get_xmp_xmpstring)          \
    X(xmp_files_new)                        \
    X(xmp_files_open)                       \
    X(xmp_files_put_xmp)                    \
    X(xmp_free)                             \
    X(xmp_get_array_item)                   \
    X(xmp_get_error)                        \
    X(xmp_get_property)                     \
    X(xmp_has_property)                     \
    X(xmp_init)                             \
    X(xmp_iterator_free)                    \
    X(xmp_iterator_new)                     \
    X(xmp_iterator_next)                    \
    X(xmp_namespace_prefix)                 \
    X(xmp_new_empty)                        \
    X(xmp_parse)                            \
    X(xmp_register_namespace)               \
    X(xmp_serialize)                        \
    X(xmp_set_localized_text)               \
    X(xmp_set_property)                     \
    X(xmp_set_property_int32)               \
    X(xmp_string_cstr)                      \
    X(xmp_string_free)                      \
    X(xmp_string_len)                       \
    X(xmp_string_new)                       \
    X(xmp_terminate)

// Loads Exempi (see above); true when it and each listed function is there.
[[nodiscard]] bool load();

// Why the load failed: "the XMP toolkit's library could not be loaded: "
// and the system's reason. Empty when the library loads.
std::string load_error();

// True once Exempi has been loaded; never loads it.
bool is_loaded();

namespace detail {

TSV_LIBRARY_TABLE(functions, TSV_EXEMPI_FUNCTIONS)

// The functions, resolved (loading Exempi on first use); logs load_error()
// and aborts when it cannot be loaded.
const functions& with();

}  // namespace detail

#define TSV_EXEMPI_CALL(name) TSV_LIBRARY_CALL(detail::with, name)
TSV_EXEMPI_FUNCTIONS(TSV_EXEMPI_CALL)
#undef TSV_EXEMPI_CALL

}  // namespace prop::exempi
