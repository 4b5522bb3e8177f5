// Fuzz target: an update archive. Any bytes must be unpacked or refused
// without crashing, and nothing may be written outside the target folder:
// after each input the scratch folder holds only the archive (and the
// target, when it was accepted).
#include "web/update_package.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& scratch_folder();

void remove_scratch()
{
    std::error_code ignored;
    fs::remove_all(scratch_folder(), ignored);
}

// The scratch folder of this run, removed at exit (the removal is
// registered after the path, so it runs while the path still lives).
const fs::path& scratch_folder()
{
    static const fs::path scratch = [] {
        char pattern[] = "/tmp/fuzz_update_archive.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        return fs::path(made);
    }();
    static const bool removed_at_exit = std::atexit(remove_scratch) == 0;
    (void)removed_at_exit;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& scratch = scratch_folder();
    const fs::path archive = scratch / "in.zip";
    const fs::path target = scratch / "out";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    te::unpack_limits limits;
    limits.max_total = 1 << 20;
    limits.max_file = 1 << 20;
    limits.max_entries = 64;
    const auto result = te::unpack_update(archive.string(), target.string(), limits);
    if (!result && fs::exists(target))
        std::abort();  // a refused archive leaves nothing
    fs::remove_all(target);
    for (const auto& entry : fs::directory_iterator(scratch))
        if (entry.path() != archive)
            std::abort();  // something escaped the target
    return 0;
}
