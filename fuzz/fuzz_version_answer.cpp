// Fuzz target: the version service's answer and the os-release text. Any
// bytes must be read without crashing; a version read is never negative.
#include "web/version_answer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const te::version_reply reply = te::read_version_reply(bytes, {51.5, -0.1});
    if (const auto version = te::read_version(reply.current_version); version && (version->first < 0 || version->second < 0))
        std::abort();
    (void)te::is_newer_version(reply.test_version, "121.17");
    (void)te::os_release_version(bytes);
    return 0;
}
