// web/json_document.h: RapidJSON's DOM, the one way web/ includes it.
// RapidJSON's stack adds to its null pointer before its first allocation
// (internal/stack.h, Reserve: `stackTop_ + n > stackEnd_`), which the
// undefined-behaviour checks report on every parse; its functions are built
// without the pointer-overflow check so the checks stay on for our code.
#pragma once

#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
