// self_test/windows_paths.h: the Linux form of the Windows paths that the
// self-tests are written with, from one table: "c:\" is "/", "c:\temp" the
// run's private temporary folder, "c:\windows" "/usr"; a '\' after the
// drive becomes '/'. A text that starts with none of them is kept as it is.
// Any thread.
#pragma once

#include <string>
#include <string_view>

namespace te {

std::string linux_path(std::string_view windows_path);

}  // namespace te
