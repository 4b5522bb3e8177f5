// platform/sane_library.cpp: libsane opened with dlopen on first use, its
// functions resolved into one table.
#include "platform/sane_library.h"

namespace platform::sane {
namespace {

library_functions<detail::functions> library("libsane.so.1", "SANE's library could not be loaded: ",
                                             "a libsane function");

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
}  // namespace platform::sane
