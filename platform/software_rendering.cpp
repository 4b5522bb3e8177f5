// platform/software_rendering.cpp: Mesa's software switch.
#include "platform/software_rendering.h"

#include <cstdlib>

namespace platform {

void prefer_software_rendering()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", /*overwrite=*/1);
}

}  // namespace platform
