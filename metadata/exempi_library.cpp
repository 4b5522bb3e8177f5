// metadata/exempi_library.cpp: Exempi opened with dlopen on first use, its
// functions resolved into one table.
#include "metadata/exempi_library.h"

#include "foundation/error_log.h"

namespace prop::exempi {
namespace {

platform::library_functions<detail::functions> library("libexempi.so.8",
                                                       "the XMP toolkit's library could not be loaded: ",
                                                       "an Exempi function",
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

bool is_loaded()
{
    return library.is_loaded();
}

namespace detail {

const functions& with()
{
    return library.functions();
}

}  // namespace detail
}  // namespace prop::exempi
