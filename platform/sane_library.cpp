// platform/sane_library.cpp: libsane opened with dlopen on first use, its
// functions resolved into one table.
#include "platform/sane_library.h"

#include "platform/shared_library.h"

namespace platform::sane {
namespace {

// Written once, inside the library's load, before it counts as loaded.
detail::functions table;

result<void> resolve_functions(void* handle)
{
    result<void> all;
#define TSV_SANE_RESOLVE(name) \
    if (all)                   \
        all = platform::resolve_symbol(handle, #name, table.name);
    TSV_SANE_FUNCTIONS(TSV_SANE_RESOLVE)
#undef TSV_SANE_RESOLVE
    return all;
}

lazy_library library("libsane.so.1", "SANE's library could not be loaded: ", resolve_functions);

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
    library.require("a libsane function");
    return table;
}

}  // namespace detail
}  // namespace platform::sane
