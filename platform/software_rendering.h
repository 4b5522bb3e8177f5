// platform/software_rendering.h: the choice of rasteriser for OpenGL and of
// Mesa's shader cache. With the program's "UseGpu" setting off, Mesa's
// llvmpipe draws instead of the graphics card. Mesa reads its choices when
// the first GL context is made, so call these before the QApplication
// exists. Main thread, once.
#pragma once

namespace platform {

// Asks Mesa for its software rasteriser (LIBGL_ALWAYS_SOFTWARE=1) for the
// rest of the process.
void prefer_software_rendering();

// Turns Mesa's shader cache on disk off (MESA_SHADER_CACHE_DISABLE) unless
// the environment says otherwise: the thread that writes it runs at the
// lowest priority (SCHED_BATCH, nice 19), and a process ends only once each
// of its threads has run to its end, so on a busy machine that thread alone
// kept a closed program alive for seconds. The program's few shaders are
// compiled again at each start.
void leave_shader_cache_off();

}  // namespace platform
