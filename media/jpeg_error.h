// media/jpeg_error.h: how libjpeg errors leave the library. libjpeg reports a
// fatal error by calling error_exit, which must not return; a C++ exception
// thrown through the library's C frames is undefined, so error_exit formats
// the message and long-jumps back to the wrapper that made the library call,
// and the wrapper throws jpeg_exception from its own frame. Warnings and
// traces are dropped. Private to the JPEG wrappers; one manager per library
// object, used by one thread at a time.
#pragma once

#include "media/jpeg_exception.h"

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <csetjmp>

#include <jpeglib.h>

namespace pix {

struct jpeg_error_trap {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};

    // Installs this trap as the error manager of `object`.
    void install(jpeg_common_struct& object);
};

// Leaves the library call in progress on `object` (whose error manager is a
// trap) as a library error with `message`, from inside a library callback.
[[noreturn]] void raise_jpeg_error(j_common_ptr object, const char* message);

// Runs `call` (a lambda over library calls only: no C++ objects with
// destructors may live in frames that a long jump skips) and returns its
// result; a library error throws jpeg_exception with the library's message.
template <typename F>
auto trap_jpeg_errors(jpeg_error_trap& trap, F call) -> decltype(call())
{
    if (setjmp(trap.jump) != 0)
        throw jpeg_exception(trap.message);
    return call();
}

}  // namespace pix
