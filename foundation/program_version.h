// foundation/program_version.h: the program's one version number, in the
// "major.minor" form ("121.17"). The version check, the update dialog, the
// about page, crash reports and `--version` all read it here; the build
// (CMakeLists.txt) reads it from this line for the installed metadata.
#pragma once

namespace te {

inline constexpr char program_version[] = "121.17";

}  // namespace te
