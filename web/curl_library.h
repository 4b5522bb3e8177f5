// web/curl_library.h: libcurl, loaded when the program first goes on the
// web rather than at every start (with its TLS, HTTP/2, LDAP, SSH and RTMP
// libraries it maps two dozen shared libraries). The program calls libcurl
// only through the functions of namespace te::curl, named and typed as
// libcurl's own (`curl::curl_easy_perform` for `curl_easy_perform`); the
// program links no libcurl.
//
// load() opens "libcurl.so.4" once per process, resolves every function the
// program uses and initialises the library (curl_global_init). It is never
// unloaded. When it or one of its functions is missing, or it does not
// initialise, load() is false for good and load_error() tells why (also
// written to the log once); web/web_connection.cpp checks load() before it
// makes a handle, and its requests then fail with that reason.
//
// Calling a curl:: function loads the library when needed; should that
// fail, the call logs load_error() and aborts. Any thread.
#pragma once

#include "platform/shared_library.h"

// libcurl's compile-time option checks are macros named like the functions
// they check, which would stand in for this file's functions of the same
// names: they are turned off, and undone should curl.h have come first.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <string>
#include <utility>

namespace te::curl {

// Every libcurl function the program calls. A call of one not listed fails
// to link: the program links no libcurl.
#define TSV_CURL_FUNCTIONS(X)                   \
    X(curl_easy_cleanup)                        \
    X(curl_easy_getinfo)                        \
    X(curl_easy_init)                           \
    X(curl_easy_perform)                        \
    X(curl_easy_reset)                          \
    X(curl_easy_setopt)                         \
    X(curl_easy_strerror)                       \
    X(curl_global_init)                         \
    X(curl_slist_append)                        \
    X(curl_slist_free_all)

// Loads and initialises libcurl (see above); true when it and each listed
// function is there and it initialised.
[[nodiscard]] bool load();

// Why the load failed, as shown to the user: "libcurl could not be loaded: "
// and the system's reason. Empty while no load has failed.
std::string load_error();

namespace detail {

TSV_LIBRARY_TABLE(functions, TSV_CURL_FUNCTIONS)

// The functions, resolved (loading libcurl on first use); logs
// load_error() and aborts when it cannot be loaded.
const functions& with();

}  // namespace detail

#define TSV_CURL_CALL(name) TSV_LIBRARY_CALL(detail::with, name)
TSV_CURL_FUNCTIONS(TSV_CURL_CALL)
#undef TSV_CURL_CALL

}  // namespace te::curl
