// media/jpeg_exception.h: a libjpeg error as a C++ exception. Carries the
// library's own message text (at most 199 bytes). A value; any thread.
#pragma once

#include <exception>

namespace pix {

class jpeg_exception : public std::exception {
public:
    // Keeps up to 199 bytes of `message` (a null message gives "").
    explicit jpeg_exception(const char* message);

    const char* what() const noexcept override { return m_message; }

private:
    char m_message[200];
};

}  // namespace pix
