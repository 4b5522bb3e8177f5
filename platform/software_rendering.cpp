// platform/software_rendering.cpp: Mesa's software switch.
#include "platform/software_rendering.h"

#include <cstdlib>

namespace platform {

void prefer_software_rendering()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", /*overwrite=*/1);
}

void leave_shader_cache_off()
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", /*overwrite=*/0);
}

}  // namespace platform
