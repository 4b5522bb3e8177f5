// media/jpeg_error.cpp: the error manager that turns libjpeg errors into
// long jumps, and the exception they become.
#include "media/jpeg_error.h"

#include <cstring>

namespace pix {

jpeg_exception::jpeg_exception(const char* message)
{
    m_message[0] = 0;
    if (message != nullptr) {
        std::strncpy(m_message, message, sizeof m_message - 1);
        m_message[sizeof m_message - 1] = 0;
    }
}

namespace {

jpeg_error_trap& trap_of(j_common_ptr object)
{
    // `manager` is the first member, so the error manager's address is the trap's.
    return *reinterpret_cast<jpeg_error_trap*>(object->err);
}

[[noreturn]] void exit_by_jump(j_common_ptr object)
{
    jpeg_error_trap& trap = trap_of(object);
    trap.manager.format_message(object, trap.message);
    std::longjmp(trap.jump, 1);
}

void drop_message(j_common_ptr, int) {}

}  // namespace

void raise_jpeg_error(j_common_ptr object, const char* message)
{
    jpeg_error_trap& trap = trap_of(object);
    std::snprintf(trap.message, sizeof trap.message, "%s", message);
    std::longjmp(trap.jump, 1);
}

void jpeg_error_trap::install(jpeg_common_struct& object)
{
    object.err = jpeg_std_error(&manager);
    manager.error_exit = exit_by_jump;
    manager.emit_message = drop_message;
}

}  // namespace pix
