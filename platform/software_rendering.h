// platform/software_rendering.h: the choice of rasteriser for OpenGL. With
// the program's "UseGpu" setting off, Mesa's llvmpipe draws instead of the
// graphics card. Mesa reads its choice when the first GL context is made,
// so call this before the QApplication exists. Main thread, once.
#pragma once

namespace platform {

// Asks Mesa for its software rasteriser (LIBGL_ALWAYS_SOFTWARE=1) for the
// rest of the process.
void prefer_software_rendering();

}  // namespace platform
