// fuzz/fuzz_instance_message.cpp: reads arbitrary bytes as a message from a
// later start of the program. Nothing may crash; an accepted argument is
// within the size limit, holds no NUL byte, and encodes back to the input.
#include "platform/instance_channel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto argument = platform::decode_instance_message(bytes);
    if (!argument)
        return 0;
    if (argument->size() > platform::max_argument_bytes || argument->find('\0') != std::string_view::npos ||
        platform::encode_instance_message(*argument) != bytes)
        std::abort();
    return 0;
}
